// The drive lock of the media views: the park brake (device 102) in state 3
// shows the park notice and refuses the page group of the video while
// driving; the park-brake action makes the view look again.
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/MediaSheet.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The sheet is given the video page's id; TearDown pops layers by this id.
constexpr int kLockSheetId = FID_MOVIE;

class MediaDriveLockTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        PopupFrameTest::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        // The park-brake device must exist before the center is given the manager, and the
        // assertion ends SetUp if adding it fails.
        ASSERT_NE(devices->AddDevice(DEVNO_PARK, nullptr, 0, 0, 0, 0), nullptr);
        center->Devices().SetDeviceManager(devices.get());
    }
    void TearDown() override
    {
        // Pops every layer under this id, not just the top one.
        while (frame->IsLayerShown(kLockSheetId))
            frame->PopLayer(kLockSheetId);
        Pump();
        // The center is reset before the device manager, since it holds only the raw pointer to
        // it.
        center.reset();
        devices.reset();
        PopupFrameTest::TearDown();
    }
    // Writes the device state directly and sends no event: locked is IXDS_MOUNTED, unlocked
    // IXDS_REGISTERED.
    void Park(BOOL locked) { devices->FindDevice(DEVNO_PARK)->nState = locked ? IXDS_MOUNTED : IXDS_REGISTERED; }
    bool NoticeShown()
    {
        // False when the sheet has no MVC_PARK child at all.
        IxElement* notice = sheet->FindElement(IXFIND_ID, MVC_PARK, nullptr, sheet, sheet);
        return notice && !notice->HasFlag(IXF_HIDDEN);
    }

    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<IxDeviceManager> devices;
    CMediaSheet* sheet = nullptr;
};

TEST_F(MediaDriveLockTest, TheParkBrakeShowsAndHidesTheParkNotice)
{
    sheet = new CMediaSheet(0, 0, nullptr);
    sheet->SetId(kLockSheetId);
    sheet->SetRectNow(RECT{0, 0, 800, 480});
    sheet->AddChild(new frametest::ColorBox(MVC_PARK, RECT{20, 400, 60, 440}, RGB(220, 40, 40)));
    ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
    Settle();
    const struct {
        BOOL locked;
        bool shown;
    } steps[] = {{TRUE, true}, {FALSE, false}, {TRUE, true}};
    for (const auto& step : steps) {
        // The device state is set before the action, which carries the same flag as its value.
        Park(step.locked);
        sheet->ActionIsInvoked(ACMD_PARKBRAKE, AEV_DEFAULT, step.locked);
        EXPECT_EQ(step.locked, sheet->IsDriveLocked());
        EXPECT_EQ(step.shown, NoticeShown()) << step.locked;
    }
}

} // namespace

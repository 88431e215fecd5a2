// The running unit with a phone paired on the simulated Bluetooth module
// before it starts (unless the test pairs it later), and, when contacts are given, the phone's phonebook as a
// vCard file ("phone contacts") with the first card in for the phonebook's
// file. After the intro the Bluetooth model is there (the intro's end makes
// it); the steps of a test run the unit until what they wait for holds.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/ShellIds.h"
#include "Source/models/BluetoothModel.h"
#include "Source/ui/BtCallPopup.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

class BluetoothShellFixture : public BoardShellFixture {
protected:
    static constexpr int kLimitMs = 60000; // the longest a step may take on the unit's clock

    BluetoothShellFixture(const char* root, const char* contacts = nullptr, bool pairFirst = true)
        : BoardShellFixture(root), m_contacts(contacts), m_pairFirst(pairFirst)
    {
    }
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        if (m_contacts) {
            std::filesystem::create_directories(card.Path() + "/PhoneBook");
            const std::string vcf = folder.Path() + "/FILE.vcf";
            std::ofstream(vcf, std::ios::binary) << m_contacts;
            ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
            ASSERT_EQ(board->Run({"phone", "contacts", vcf}), "OK");
        }
        if (m_pairFirst) {
            ASSERT_EQ(board->Run({"phone", "pair", "Galaxy"}), "OK");
        }
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        IxModelCenter* center = IxModelCenter::GetInstance();
        model = center ? dynamic_cast<CBluetoothModel*>(center->Models().FindModel(MODELID_BLUETOOTH)) : nullptr;
        ASSERT_NE(model, nullptr) << "the intro's end makes the Bluetooth model";
    }
    // What a test lays in the unit's files before it starts.
    virtual void BeforeStart() {}
    // Lets the unit run until done() holds, at most kLimitMs of its clock.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int ms = 0; ms < kLimitMs && !done(); ms += 100)
            Run(100);
        return done();
    }
    // A tap through the console, and the unit's time to take it.
    std::string Tap(POINT at)
    {
        const std::string answer = board->Run({"tap", std::to_string(at.x), std::to_string(at.y)});
        Run(100);
        return answer;
    }
    // Whether the page of that id is there, shown and the active one.
    bool PageShown(int id)
    {
        IxElement* page = frame->FindElement(IXFIND_ID, id, nullptr, frame, frame);
        return page && !page->HasFlag(IXF_HIDDEN) && page->HasFlag(IXF_ACTIVE);
    }
    int Status(int id) { return model->GetBridgeStatus(id, 0); }
    // The call popup's full panel when it is up.
    CBTCallPopup* Popup() const
    {
        const IxArray<IxLayerEntry>& layers = frame->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            if (layers[i].pView && layers[i].pView->GetId() == ACMD_BTCALLPOPUP)
                return dynamic_cast<CBTCallPopup*>(layers[i].pView);
        return nullptr;
    }
    // The text of the view's child of that id.
    static std::u16string Text(IxElement* view, int id)
    {
        IxElement* child = view->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        IxString text;
        if (child)
            child->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }

    TempFolder card{"wren-btshell-card"};
    TempFolder folder{"wren-btshell-vcf"};
    CBluetoothModel* model = nullptr;

private:
    const char* m_contacts;
    const bool m_pairFirst;
};

// The iPod models' record loaders: whatever the file, a record is taken
// exactly when it is a record of its size with the unit's header; the
// resume state read from it is 20 or 0 and the layout 0 or 1, each the
// stored word when that is one of them; whatever was read saves and loads
// back the same. The first input byte picks the music or the movie record,
// the rest is the file.
#include "Source/models/IpodRecord.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/PowerCut.h"
#include "platform/io/RawDisk.h"

#include <filesystem>
#include <string>

WREN_FUZZ_TARGET(IpodRecords)
{
    if (size < 1 || size > 4096)
        return 0;
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-ipodrecord", {"NAND/DATA"});
    const BOOL movie = (data[0] & 1) != 0;
    const std::string name = movie ? "Wren_iPodMovie.reg" : "Wren_iPodMusic.reg";
    const std::uint8_t* file = data + 1;
    const DWORD fileSize = static_cast<DWORD>(size - 1);
    std::error_code ignored;
    std::filesystem::remove(root + "/NAND/DATA/" + name + ".tmp", ignored);
    wrenfuzz::WriteInput(root + "/NAND/DATA/" + name, file, fileSize);

    static platform::SyncsSkipped noSync;
    const DWORD recordSize = movie ? kiPodMovieRecordSize : kiPodMusicRecordSize;
    const BOOL valid = LastStatusFile::IsRecordValid(file, fileSize, recordSize, 0, 8);
    CiPodRecord record(movie);
    FUZZ_CHECK(record.Load() == valid);
    const int resume = record.GetResumeState();
    const int layout = record.GetVideoLayout();
    FUZZ_CHECK(resume == 0 || resume == CiPodRecord::kPausedState);
    FUZZ_CHECK(layout == 0 || layout == 1);
    if (valid) {
        const DWORD word0 = platform::GetRawWord(file + 16);
        FUZZ_CHECK((word0 == 20) == (resume == 20));
        if (movie) {
            const DWORD word1 = platform::GetRawWord(file + 20);
            FUZZ_CHECK(word1 <= 1 ? layout == static_cast<int>(word1) : layout == 0);
        }
    } else {
        FUZZ_CHECK(resume == 0 && layout == 0);
    }
    // What was read goes down through the setters and comes back the same.
    record.SetResumeState(resume);
    record.SetVideoLayout(layout);
    FUZZ_CHECK(record.Save());
    FUZZ_CHECK(std::filesystem::file_size(root + "/NAND/DATA/" + name) == recordSize);
    CiPodRecord again(movie);
    FUZZ_CHECK(again.Load());
    FUZZ_CHECK(again.GetResumeState() == resume && again.GetVideoLayout() == layout);
    return 0;
}

// A music model over one folder of numbered songs with long names, the
// first one current: the large folder the list benchmarks page through.
#pragma once

#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"

#include <cstdio>
#include <string>

// The song's file name (without its folder).
inline std::u16string SongName(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%04d A Song Of The Long Drive.mp3", i);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

class SongFolderModel : public MMediaModel {
public:
    explicit SongFolderModel(int songs) : MMediaModel(MODELID_MUSIC, nullptr, nullptr, 0)
    {
        IxStringArray files{songs};
        for (int i = 1; i <= songs; ++i)
            files.Add(IxString((u"\\SD Card\\Music\\All\\" + SongName(i)).c_str()));
        Targets().RebuildFromFolder(files, FALSE);
        // The songs exist only as names: the first is made current as a
        // playing model would, without the check that its file exists.
        m_nState = MMS_PREPARING;
        Targets().SetTarget(files.TextAt(0));
        m_nState = MMS_IDLE;
    }
};

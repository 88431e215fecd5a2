// What the simulated iPod reads from the unit: any bytes, fed in pieces,
// cut into frames, each frame answered by its database and player over a
// small library on a clock that moves with the input. Nothing is read
// beyond a frame, the bytes held stay bounded, every answer makes a sound
// frame that reads back as itself, and the player's state stays within its
// lists.
#include "fuzz/FuzzTarget.h"
#include "sim/media/Ipod.h"

#include <vector>

WREN_FUZZ_TARGET(IpodPeerFrames)
{
    sim::IpodLibrary library;
    library.folder = "/ipod";
    library.tracks = {{"a.mp3", "Song A", "Artist", "Album", "Pop", "", 3000, false},
                      {"b.mp3", "Song B", "Artist", "Other", "Rock", "Kim", 500, false},
                      {"c.avi", "Film", "", "", "", "", 2000, true}};
    library.playlists = {{"List", {1, 0}}};
    sim::CIpodDatabase database;
    database.SetLibrary(library);
    std::vector<BYTE> intake;
    std::uint64_t now = 1000;
    for (std::size_t at = 0; at < size;) {
        // The first byte of each piece says how long it is and how far the
        // clock moves.
        const std::size_t piece = std::min<std::size_t>(1 + data[at] % 64, size - at);
        now += data[at] * 37u;
        intake.insert(intake.end(), data + at, data + at + piece);
        at += piece;
        sim::IpodRequest request;
        for (sim::IpodIntake taken;
             (taken = sim::CIpod::TakeFrame(&intake, &request)) != sim::IpodIntake::Incomplete;) {
            FUZZ_CHECK(intake.size() <= sim::CIpod::kIntakeLimit);
            if (taken != sim::IpodIntake::Frame || request.lingo != 0x04)
                continue;
            std::vector<sim::IpodAnswer> answers = database.Answer(
                static_cast<BYTE>(request.command), request.parameters.data(), request.parameters.size(), now);
            const std::vector<sim::IpodAnswer> notices = database.TakeNotices();
            answers.insert(answers.end(), notices.begin(), notices.end());
            for (const sim::IpodAnswer& answer : answers) {
                std::vector<BYTE> frame = sim::CIpod::MakeFrame(0x04, answer.command, answer.parameters);
                sim::IpodRequest again;
                FUZZ_CHECK(sim::CIpod::TakeFrame(&frame, &again) == sim::IpodIntake::Frame && frame.empty());
                FUZZ_CHECK(again.command == answer.command && again.parameters == answer.parameters);
            }
        }
        database.Advance(now);
        database.TakeNotices();
        const sim::IpodPlayRecord record = database.Record(now);
        FUZZ_CHECK(record.order.size() == record.playing.size());
        FUZZ_CHECK(record.order.empty() || record.index < record.order.size());
        for (std::size_t track : record.order)
            FUZZ_CHECK(track < library.tracks.size());
        std::size_t current = 0;
        FUZZ_CHECK(!database.Current(&current) || record.positionMs <= library.tracks[current].lengthMs);
    }
    return 0;
}

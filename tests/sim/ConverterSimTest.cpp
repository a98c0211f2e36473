/*
 * Drives the converter simulator end to end through simtest::TLine. Each test builds a line over
 * the sample description, sends request or idle frames into the simulator and advances its
 * simulated clock. It then inspects the frames the line collected, using the frame indices that
 * Request, WaitType, WaitEcho and WaitFor return; a negative index is treated as no such frame.
 * The cases cover block reads from separate address spaces, write results and reasons echoed in
 * display frames, keypad browsing seen through ScreenRows, terminal-memory traffic, fault knobs,
 * seeding and line pacing. WriteAndWait and Press bundle the exchanges a write or a key press
 * needs, each sending only after a display frame.
 */
#include "sim/ConverterSim.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tvx {
namespace {

using simtest::Sample;
using simtest::TLine;
using simtest::TReceived;

// Decodes the k-th payload word with PayloadWord, so tests compare numbers rather than byte pairs.
std::uint16_t Word(const TReceived& r, std::size_t k) { return PayloadWord(r.payload, k); }

// Collects every word PayloadWordCount reports, so a short or cut answer shows up as a shorter
// vector.
std::vector<std::uint16_t> Words(const TReceived& r) {
    std::vector<std::uint16_t> out;
    for (std::size_t k = 0; k < PayloadWordCount(r.payload); ++k) out.push_back(Word(r, k));
    return out;
}

TEST(ConverterSim, IdentifyAnswersWithTheDirectory) {
    TLine line;
    // One zero word is sent with the identify request; the answer must come back as a
    // Configuration frame, whose index is used below.
    const int c = line.Request(req::Identify, 0, {0}, msg::Configuration);
    ASSERT_GE(c, 0);
    const auto& frame = line.frames[static_cast<std::size_t>(c)];
    ASSERT_EQ(frame.payload.size(), 69u);
    // The first 32 answer words must equal the simulator image's directory, word for word.
    for (std::size_t k = 0; k < 32; ++k) EXPECT_EQ(Word(frame, k), line.sim->Image().directory[k]) << k;
}

// Each address space answers from its own store. A read that runs past the table area's end is
// padded with zeros: the second case starts 5 words before the end and asks for 10, so words 0-4
// come from the area and 5-9 are 0. Data addresses from 0x0400 map to RAM word 0, so 0x0400 - 2
// yields two zeros and then RAM words 0 and 1, and an extended address far beyond the store reads
// as zeros.
TEST(ConverterSim, BlockReadsAnswerFromTheirOwnAddressSpaces) {
    TLine line;
    const auto& im = line.sim->Image();
    struct Case {
        std::uint8_t code;
        std::uint16_t address;
        std::uint16_t count;
        std::uint8_t answer;
        std::function<std::uint16_t(std::size_t)> expected;
    } cases[] = {
        {req::ReadConfig, im.tableAreaStart, 32, msg::ConfigWords, [&](std::size_t k) { return im.tableArea[k]; }},
        {req::ReadConfig, static_cast<std::uint16_t>(im.tableAreaStart + im.tableAreaLength - 5), 10, msg::ConfigWords,
         [&](std::size_t k) { return k < 5 ? im.tableArea[im.tableAreaLength - 5 + k] : std::uint16_t{0}; }},
        {req::ReadConfig, im.identityStart, 32, msg::ConfigWords, [&](std::size_t k) { return im.identity[k]; }},
        // Live values (DC bus, temperature, hours) are kept up to date, so the RAM is the converter's own.
        {req::ReadData, 0x0400, 32, msg::DataWords, [&](std::size_t k) { return line.sim->RamWord(k); }},
        {req::ReadData, 0x0400 + 1000, 24, msg::DataWords, [&](std::size_t k) { return im.ram[1000 + k]; }},
        {req::ReadData, 0x0400 - 2, 4, msg::DataWords,
         [&](std::size_t k) { return k < 2 ? std::uint16_t{0} : line.sim->RamWord(k - 2); }},
        {req::ReadExtended, 1024, 32, msg::ExtendedWords, [&](std::size_t k) { return im.extended[1024 + k]; }},
        {req::ReadExtended, 5504, 1, msg::ExtendedWords, [&](std::size_t) { return im.extended[5504]; }},
        {req::ReadExtended, 6144, 32, msg::ExtendedWords, [&](std::size_t k) { return im.extended[6144 + k]; }},
        {req::ReadExtended, 0xFFF0, 32, msg::ExtendedWords, [&](std::size_t) { return std::uint16_t{0}; }},
    };
    for (const auto& c : cases) {
        // The count goes as the request's single value word; the answer must hold exactly that
        // many words.
        const int a = line.Request(c.code, c.address, {c.count}, c.answer);
        ASSERT_GE(a, 0) << c.address;
        const auto words = Words(line.frames[static_cast<std::size_t>(a)]);
        ASSERT_EQ(words.size(), c.count) << c.address;
        for (std::size_t k = 0; k < c.count; ++k) {
            EXPECT_EQ(words[k], c.expected(k)) << "address " << c.address << " word " << k;
        }
    }
}

TEST(ConverterSim, LongBlockReadsAreCutToWhatOneFrameHolds) {
    TLine line;
    const int a = line.Request(req::ReadConfig, line.sim->Image().tableAreaStart, {500}, msg::ConfigWords);
    ASSERT_GE(a, 0);
    // A request for 500 words is not refused: the answer is cut to a 255-byte payload.
    EXPECT_EQ(line.frames[static_cast<std::size_t>(a)].payload.size(), 255u);
}

TEST(ConverterSim, ReadAnswersFollowEachOtherWithoutADisplayFrame) {
    // A readout asks for the next block as soon as an answer arrives.
    TLine line;
    // The identify exchange comes first so that the line is past start-up before the readout-style
    // requests follow.
    ASSERT_GE(line.Request(req::Identify, 0, {0}, msg::Configuration), 0);
    const std::size_t from = line.frames.size();
    line.Send(req::ReadConfig, line.sim->Image().identityStart, {32});
    // Exactly one new frame per request, and it is the answer itself, so no display frame slipped
    // in between.
    ASSERT_EQ(line.frames.size(), from + 1);
    EXPECT_EQ(line.frames[from].type, msg::ConfigWords);
    line.Send(req::ReadConfig, line.sim->Image().tableAreaStart, {32});
    ASSERT_EQ(line.frames.size(), from + 2);
    EXPECT_EQ(line.frames[from + 1].type, msg::ConfigWords);
}

TEST(ConverterSim, LateRequestsAreAnsweredAfterTheNextDisplayFrameInTheirOrder) {
    TLine line;
    // With the fraction at 1, every request is held back rather than answered at once.
    line.sim->Faults().lateFraction = 1;
    ASSERT_GE(line.WaitType(msg::Display), 0);
    const std::size_t from = line.frames.size();
    const auto& im = line.sim->Image();
    line.Send(req::ReadConfig, im.tableAreaStart, {4});
    line.Send(req::ReadExtended, 1024, {3});
    EXPECT_EQ(line.frames.size(), from); // held back
    ASSERT_GE(line.WaitType(msg::Display), 0);
    // One simulated millisecond after the display frame lets the held answers out, in the order
    // they were sent.
    line.sim->AdvanceMs(1);
    ASSERT_GE(line.frames.size(), from + 3);
    EXPECT_EQ(line.frames[from].type, msg::Display);
    EXPECT_EQ(line.frames[from + 1].type, msg::ConfigWords);
    EXPECT_EQ(Words(line.frames[from + 1]), TWords(im.tableArea.begin(), im.tableArea.begin() + 4));
    EXPECT_EQ(line.frames[from + 2].type, msg::ExtendedWords);
    EXPECT_EQ(PayloadWordCount(line.frames[from + 2].payload), 3u);
    // Both held answers are counted as late.
    EXPECT_EQ(line.sim->Counters().lateAnswers, 2u);
}

TEST(ConverterSim, WaitsForTheReplyWindowBeforeTheNextDisplayFrame) {
    TSimOptions o = TLine::Unpaced();
    // The converter waits 40000 simulated microseconds for the PC before its next display frame.
    o.replyWindowMicros = 40000;
    TLine line(Sample(), o);
    const int first = line.WaitType(msg::Display);
    ASSERT_GE(first, 0);
    const int second = line.WaitType(msg::Display);
    ASSERT_GE(second, 0);
    // Simulated time, not wall time: the converter waited exactly its reply window.
    EXPECT_EQ(line.frames[static_cast<std::size_t>(second)].time - line.frames[static_cast<std::size_t>(first)].time, 40000u);
    // An answer from the PC ends the wait early.
    line.SendIdle();
    // Taken right after the idle answer, so the gap to the next display frame measures how early
    // the wait ended.
    const std::uint64_t sent = line.sim->NowMicros();
    const int third = line.WaitType(msg::Display);
    ASSERT_GE(third, 0);
    EXPECT_LT(line.frames[static_cast<std::size_t>(third)].time - sent, 40000u);
}

// The data word at 0x0100 names the parameter last changed at the converter. After a change of
// parameter 22 the first read returns 22 for both versions; a second read still returns 22 with
// version 8471 but 0 with version 8500.
TEST(ConverterSim, StatusWordNamesTheParameterChangedAtTheConverter) {
    struct Case {
        std::uint16_t version;
        std::uint16_t afterSecondRead;
    } cases[] = {{8471, 22}, {8500, 0}};
    for (const auto& c : cases) {
        TSimDescription d = Sample();
        d.identity.version = c.version;
        TLine line(d);
        int a = line.Request(req::ReadData, 0x0100, {1}, msg::DataWords);
        ASSERT_GE(a, 0);
        EXPECT_EQ(Word(line.frames[static_cast<std::size_t>(a)], 0), 0);
        line.sim->ChangeParameterAtConverter(22, 420);
        a = line.Request(req::ReadData, 0x0100, {1}, msg::DataWords);
        EXPECT_EQ(Word(line.frames[static_cast<std::size_t>(a)], 0), 22);
        a = line.Request(req::ReadData, 0x0100, {1}, msg::DataWords);
        EXPECT_EQ(Word(line.frames[static_cast<std::size_t>(a)], 0), c.afterSecondRead) << c.version;
        // The changed value is held at RAM word 22, read through data address 0x0400 + 22.
        a = line.Request(req::ReadData, 0x0400 + 22, {1}, msg::DataWords);
        EXPECT_EQ(Word(line.frames[static_cast<std::size_t>(a)], 0), 420);
    }
}

// Writes one parameter and returns the result and reason of the echoing display frame
// (both 255, which no case expects, when none came).
std::pair<TWriteResult, TRefusalReason> WriteAndWait(TLine& line, std::uint8_t code, std::uint16_t param,
                                                     std::vector<std::uint16_t> values) {
    // Both parts set to 255, a value no case expects, so a missing echo fails the comparison
    // instead of passing by chance.
    const std::pair<TWriteResult, TRefusalReason> none{TWriteResult{255}, TRefusalReason{255}};
    // The write and its echo both use the parameter's address code; 0 marks a parameter the
    // simulator does not know.
    const std::uint16_t address = line.sim->CodeOfParam(param);
    EXPECT_NE(address, 0) << param;
    // Waiting for a display frame first, and recording where the frames end, makes the echo search
    // start after the write was sent.
    if (line.WaitType(msg::Display) < 0) return none;
    const std::size_t from = line.frames.size();
    line.Send(code, address, std::move(values));
    const int echo = line.WaitEcho(address, from);
    if (echo < 0) return none;
    const auto& p = line.frames[static_cast<std::size_t>(echo)].payload;
    // Result and reason are decoded from the echoing display frame's payload.
    return {DisplayWriteResult(p), DisplayRefusalReason(p)};
}

TEST(ConverterSim, AcceptedWriteIsEchoedInTheFollowingDisplayFrames) {
    TLine line;
    const std::uint16_t address = line.sim->CodeOfParam(23);
    ASSERT_GE(line.WaitType(msg::Display), 0);
    const std::size_t from = line.frames.size();
    line.Send(req::WriteParam1, address, {55});
    const int echo = line.WaitEcho(address, from);
    ASSERT_GE(echo, 0);
    EXPECT_EQ(DisplayWriteResult(line.frames[static_cast<std::size_t>(echo)].payload), TWriteResult::Accepted);
    // An accepted write lands in RAM and sets the status word to the written parameter.
    EXPECT_EQ(line.sim->RamWord(23), 55);
    EXPECT_EQ(line.sim->StatusWord(), 23);
    // The result stays in the display frames until the next request.
    const int again = line.WaitEcho(address, static_cast<std::size_t>(echo) + 1);
    EXPECT_GE(again, 0);
}

// One write per case, each on a fresh line so that no setup leaks into the next. Setups use
// ChangeParameterAtConverter on parameters 16 and 17, SetRunning, SetReportReasons or fault knobs.
// The result must match and the reason must match too, with None whenever the write is accepted or
// out of limits. In the "no reasons reported" case a refusal still arrives, but with reason None.
TEST(ConverterSim, RefusedAndFailedWritesCarryTheirResultAndReason) {
    struct Case {
        const char* name;
        std::function<void(TConverterSim&)> setup;
        std::uint16_t param;
        std::uint16_t value;
        TWriteResult result;
        TRefusalReason reason;
    } cases[] = {
        {"accepted", [](TConverterSim&) {}, 20, 600, TWriteResult::Accepted, TRefusalReason::None},
        {"running with TypeWord bit 15", [](TConverterSim& s) { s.SetRunning(true); }, 20, 600, TWriteResult::Refused,
         TRefusalReason::Running},
        {"running, parameter without bit 15", [](TConverterSim& s) { s.SetRunning(true); }, 23, 600,
         TWriteResult::Accepted, TRefusalReason::None},
        {"change enable off", [](TConverterSim& s) { s.ChangeParameterAtConverter(17, 0); }, 23, 50,
         TWriteResult::Refused, TRefusalReason::ChangeDisabled},
        {"user password", [](TConverterSim&) {}, 46, 1, TWriteResult::Refused, TRefusalReason::UserPassword},
        {"installer password", [](TConverterSim&) {}, 205, 400,
         TWriteResult::Refused, TRefusalReason::InstallerPassword},
        {"manufacturer password", [](TConverterSim&) {}, 400, 1,
         TWriteResult::Refused, TRefusalReason::ManufacturerPassword},
        {"installer password entered", [](TConverterSim& s) { s.ChangeParameterAtConverter(16, 2222); }, 205, 400,
         TWriteResult::Accepted, TRefusalReason::None},
        {"user password does not reach installer level", [](TConverterSim& s) { s.ChangeParameterAtConverter(16, 1111); },
         205, 400, TWriteResult::Refused, TRefusalReason::InstallerPassword},
        {"level granted by the knob", [](TConverterSim& s) { s.Faults().passwordLevel = 3; }, 400, 1,
         TWriteResult::Accepted, TRefusalReason::None},
        {"above max", [](TConverterSim&) {}, 20, 6001, TWriteResult::OutOfLimits, TRefusalReason::None},
        {"below min", [](TConverterSim&) {}, 23, 0, TWriteResult::OutOfLimits, TRefusalReason::None},
        {"monitoring value", [](TConverterSim&) {}, 6, 0,
         TWriteResult::Refused, TRefusalReason::ManufacturerPassword},
        {"signed limits", [](TConverterSim&) {}, 160, static_cast<std::uint16_t>(-1001),
         TWriteResult::OutOfLimits, TRefusalReason::None},
        {"signed inside", [](TConverterSim&) {}, 160, static_cast<std::uint16_t>(-1000),
         TWriteResult::Accepted, TRefusalReason::None},
        {"unavailable option", [](TConverterSim&) {}, 120, 13, TWriteResult::OutOfLimits, TRefusalReason::None},
        {"available option", [](TConverterSim&) {}, 120, 15, TWriteResult::Accepted, TRefusalReason::None},
        {"refused by the knob", [](TConverterSim& s) { s.Faults().refuse[23] = TRefusalReason{4}; }, 23, 50,
         TWriteResult::Refused, TRefusalReason::InstallerPassword},
        {"out of limits by the knob", [](TConverterSim& s) { s.Faults().outOfLimits.insert(23); }, 23, 50,
         TWriteResult::OutOfLimits, TRefusalReason::None},
        {"no reasons reported", [](TConverterSim& s) { s.SetReportReasons(false); }, 46, 1,
         TWriteResult::Refused, TRefusalReason::None},
    };
    for (const auto& c : cases) {
        TLine line;
        c.setup(*line.sim);
        const std::uint16_t before = line.sim->RamWord(c.param);
        // Every case writes a single word with WriteParam1.
        const auto [result, reason] = WriteAndWait(line, req::WriteParam1, c.param, {c.value});
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        // RAM changes only on Accepted; for every other result the word keeps its value from
        // before the write.
        EXPECT_EQ(line.sim->RamWord(c.param), c.result == TWriteResult::Accepted ? c.value : before) << c.name;
    }
}

TEST(ConverterSim, BusyOnceThenAccepted) {
    TLine line;
    // Parameter 23 answers Busy on its first write only; the Busy write leaves the old RAM value
    // of 100.
    line.sim->Faults().busyOnce.insert(23);
    EXPECT_EQ(WriteAndWait(line, req::WriteParam1, 23, {50}).first, TWriteResult::Busy);
    EXPECT_EQ(line.sim->RamWord(23), 100);
    EXPECT_EQ(WriteAndWait(line, req::WriteParam1, 23, {50}).first, TWriteResult::Accepted);
    EXPECT_EQ(line.sim->RamWord(23), 50);

    TLine every;
    // With this knob each parameter is busy on its own first write: 24 is busy and then accepted,
    // and 23 is still busy on its first write.
    every.sim->Faults().busyOnceEvery = true;
    EXPECT_EQ(WriteAndWait(every, req::WriteParam1, 24, {50}).first, TWriteResult::Busy);
    EXPECT_EQ(WriteAndWait(every, req::WriteParam1, 24, {60}).first, TWriteResult::Accepted);
    EXPECT_EQ(WriteAndWait(every, req::WriteParam1, 23, {70}).first, TWriteResult::Busy);
}

TEST(ConverterSim, TextParametersAreWrittenAndReadAsWordPairs) {
    TLine line;
    // 'y' for four characters, '{' for eight; each word low character first.
    EXPECT_EQ(WriteAndWait(line, req::WriteParam2, 355, {'B' | 'x' << 8, '7'}).first, TWriteResult::Accepted);
    EXPECT_EQ(WriteAndWait(line, req::WriteParam4, 354, {'a' | 'b' << 8, 'c' | 'd' << 8, 'e' | 'f' << 8, 'g' | 'h' << 8}).first,
              TWriteResult::Accepted);
    // A one-word write to the two-word text parameter is out of limits rather than partly stored.
    EXPECT_EQ(WriteAndWait(line, req::WriteParam1, 355, {1}).first, TWriteResult::OutOfLimits);
    struct Case {
        std::uint8_t code;
        std::uint16_t param;
        std::vector<std::uint16_t> words;
    } reads[] = {
        {req::ReadParamQ, 355, {'B' | 'x' << 8, '7'}},
        {req::ReadParamS, 354, {'a' | 'b' << 8, 'c' | 'd' << 8, 'e' | 'f' << 8, 'g' | 'h' << 8}},
        {req::ReadParamP, 22, {350}},
    };
    for (const auto& r : reads) {
        const std::uint16_t address = line.sim->CodeOfParam(r.param);
        ASSERT_GE(line.WaitType(msg::Display), 0);
        const std::size_t from = line.frames.size();
        // Reads are echoed like writes; a single zero value word is sent with each read code.
        line.Send(r.code, address, {0});
        const int echo = line.WaitEcho(address, from);
        ASSERT_GE(echo, 0) << r.param;
        const auto& p = line.frames[static_cast<std::size_t>(echo)].payload;
        // The read-back words sit from payload byte 21 with the high byte first, so word i is at
        // bytes 21 + 2i and 22 + 2i; word 1, for example, is at bytes 23 and 24.
        for (std::size_t i = 0; i < r.words.size(); ++i)
            EXPECT_EQ(HighFirstWord(p[21 + 2 * i], p[22 + 2 * i]), r.words[i]) << r.param << " word " << i;
    }
}

TEST(ConverterSim, UnknownAddressesAndTheNeverEchoKnobLeaveNoEcho) {
    struct Case {
        const char* name;
        bool neverEcho;
        std::uint16_t address;
    } cases[] = {{"unknown address", false, 0x1F00}, {"heading", false, 0x2000}, {"never echo", true, 0x2000 | 1 << 7 | 1 << 3}};
    for (const auto& c : cases) {
        TLine line;
        line.sim->Faults().neverEcho = c.neverEcho;
        ASSERT_GE(line.WaitType(msg::Display), 0);
        const std::size_t from = line.frames.size();
        line.Send(req::WriteParam1, c.address, {1});
        // Given a limit of 500, WaitEcho must not find an echo of the address.
        EXPECT_LT(line.WaitEcho(c.address, from, 500), 0) << c.name;
    }
}

TEST(ConverterSim, DisplayFramesCycleRowsLampsAndModeFrames) {
    TLine line;
    line.sim->SetRunning(true);
    // The fault also stops the drive, checked next.
    line.sim->TriggerFault(1);   // a fault stops the drive and lights the error lamp
    EXPECT_FALSE(line.sim->Running());
    line.sim->AdvanceMs(3000);
    std::set<int> rows;
    bool modeFrame = false;
    for (const auto& f : line.frames) {
        ASSERT_EQ(f.type, msg::Display);
        ASSERT_EQ(f.payload.size(), 29u);
        // Byte 2 of a display payload is the status byte that the checks below split into row and
        // mode frames.
        const std::uint8_t status = f.payload[2];
        if (status < 0x20) {
            rows.insert(status & 3);
            // Row frames have status below 0x20, with the row in the two low bits; bits 2-3 must
            // read 01 in each of them.
            EXPECT_EQ(status & 0x0C, 0x04);
        }
        if ((status >> 4) == 2) {
            modeFrame = true;
            // Mode frames, with high nibble 2, carry spaces in payload bytes 3 to 18.
            for (std::size_t i = 3; i < 19; ++i) EXPECT_EQ(f.payload[i], 0x20);
        }
    }
    // Within three seconds all four rows have been sent at least once, and at least one mode
    // frame.
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(modeFrame);
    EXPECT_NE(line.sim->ScreenRows()[3].find("Túláram"), std::string::npos);
}

// Presses a key in one PC frame and releases it in the next, as the PC's terminal does.
void Press(TLine& line, const TSimKey& key) {
    // The key's byte index selects which of the two key bytes carries its mask; the other stays 0.
    const std::uint8_t k0 = key.byte == 0 ? key.mask : 0;
    const std::uint8_t k1 = key.byte == 1 ? key.mask : 0;
    // Each send follows a display frame: pressed, still pressed, then released, which the
    // simulator must take as one key press.
    ASSERT_GE(line.WaitType(msg::Display), 0);
    line.SendIdle(k0, k1);
    ASSERT_GE(line.WaitType(msg::Display), 0);
    line.SendIdle(k0, k1); // still held: acts only once
    ASSERT_GE(line.WaitType(msg::Display), 0);
    line.SendIdle();
}

std::string Row(const TLine& line, std::size_t r) { return line.sim->ScreenRows()[r]; }

// Rows are compared whole, padded to 16 characters. The walk enters the menu, moves down one
// heading, opens it and reaches parameter 2-1-1 (P20) at 50.0 Hz. Enter starts editing, Down
// lowers the value one step to 49.9 Hz with the edit mark, and Enter stores 499 and sets the
// status word to 20.
TEST(ConverterSim, KeypadBrowsesMenusAndChangesAValue) {
    TLine line;
    EXPECT_NE(Row(line, 3).find("ÜZEMKÉSZ"), std::string::npos);
    Press(line, simkey::Enter);
    EXPECT_EQ(Row(line, 1), "Kijelzés        ");
    Press(line, simkey::Down);
    EXPECT_EQ(Row(line, 1), "Alapbeállítások ");
    Press(line, simkey::Enter);
    EXPECT_EQ(Row(line, 1), "Frekvencia      ");
    Press(line, simkey::Enter);
    EXPECT_EQ(Row(line, 0), "2-1-1        P20");
    EXPECT_EQ(Row(line, 2), "         50.0 Hz");
    Press(line, simkey::Enter);
    Press(line, simkey::Down);
    EXPECT_EQ(Row(line, 2), "*        49.9 Hz");
    Press(line, simkey::Enter);
    EXPECT_EQ(line.sim->RamWord(20), 499);
    EXPECT_EQ(line.sim->StatusWord(), 20);
    EXPECT_NE(Row(line, 3).find("Elfogadva"), std::string::npos);
    // Run lock: while running the same change is refused at the keypad too.
    Press(line, simkey::I);
    EXPECT_TRUE(line.sim->Running());
    Press(line, simkey::Enter);
    Press(line, simkey::Up);
    Press(line, simkey::Enter);
    EXPECT_EQ(line.sim->RamWord(20), 499);
    EXPECT_NE(Row(line, 3).find("Üzemben tiltott"), std::string::npos);
    Press(line, simkey::S);
    EXPECT_FALSE(line.sim->Running());
    // Two Esc presses climb back to the heading row, and D switches to a screen whose row 0 starts
    // with "f".
    Press(line, simkey::Esc);
    Press(line, simkey::Esc);
    EXPECT_EQ(Row(line, 1), "Alapbeállítások ");
    Press(line, simkey::D);
    EXPECT_EQ(Row(line, 0).substr(0, 1), "f");
}

// Four presses of Down reach the fifth heading. Three Enter presses open parameter 5-1-1-1 (P120),
// and a fourth starts editing its option list.
TEST(ConverterSim, KeypadSelectorEditSkipsUnavailableOptions) {
    TLine line;
    Press(line, simkey::Enter);
    for (int i = 0; i < 4; ++i) Press(line, simkey::Down);
    EXPECT_EQ(Row(line, 1), "Digitális I/O   ");
    Press(line, simkey::Enter);
    Press(line, simkey::Enter);
    Press(line, simkey::Enter);
    ASSERT_EQ(Row(line, 0), "5-1-1-1     P120");
    EXPECT_EQ(Row(line, 2), "           Start");
    Press(line, simkey::Enter);
    struct Step {
        TSimKey key;
        const char* shown;
    } steps[] = {
        {simkey::Right, "*            Fel"}, // 1 + 10
        {simkey::Up, "*             Le"},     // 12
        {simkey::Up, "*         PID ki"},     // 13 and 14 are not available
        {simkey::Up, "*         PID ki"},     // the last option
        {simkey::Down, "*             Le"},
    };
    for (const auto& s : steps) {
        Press(line, s.key);
        EXPECT_EQ(Row(line, 2), s.shown);
    }
    // Enter stores the selected option 12 and names parameter 120 in the status word.
    Press(line, simkey::Enter);
    EXPECT_EQ(line.sim->RamWord(120), 12);
    EXPECT_EQ(line.sim->StatusWord(), 120);
}

TEST(ConverterSim, GraphicModeSendsGlyphRowsAndGraphicModeFrames) {
    TLine line;
    line.sim->SetRunning(true);
    // K switches graphic mode on here and, pressed again at the end, off.
    Press(line, simkey::K);
    ASSERT_TRUE(line.sim->GraphicMode());
    line.sim->AdvanceMs(2000);
    // Only frames after the first two seconds are checked, once the bars have had time to rise.
    const std::size_t from = line.frames.size();
    line.sim->AdvanceMs(2000);
    bool sawMode = false, sawGlyphRow = false, sawTextRow3 = false;
    for (std::size_t i = from; i < line.frames.size(); ++i) {
        const auto& p = line.frames[i].payload;
        const std::uint8_t status = p[2];
        if ((status >> 4) == 2) {
            sawMode = true;
            // Mode frames in graphic mode carry only the codes 0, 7, 0x1C and 0x1F in bytes 3 to
            // 18.
            for (std::size_t j = 3; j < 19; ++j) EXPECT_TRUE(p[j] == 0 || p[j] == 7 || p[j] == 0x1C || p[j] == 0x1F);
        } else if (status < 0x20 && (status & 3) < 3) {
            sawGlyphRow = true;
            // Rows 0-2 carry glyph codes below 8, or spaces, in bytes 3 to 15; row 3 stays text.
            for (std::size_t j = 3; j < 16; ++j) EXPECT_TRUE(p[j] < 8 || p[j] == 0x20) << int(p[j]);
        } else if (status < 0x20) {
            sawTextRow3 = true;
        }
    }
    EXPECT_TRUE(sawMode && sawGlyphRow && sawTextRow3);
    Press(line, simkey::K);
    EXPECT_FALSE(line.sim->GraphicMode());
}

// Memory traffic travels in display frames, told apart by the status byte's high nibble: 14 for a
// write, 15 for a read.
bool IsMemoryWrite(const TReceived& r) { return r.type == msg::Display && r.payload[2] >> 4 == 14; }
bool IsMemoryRead(const TReceived& r) { return r.type == msg::Display && r.payload[2] >> 4 == 15; }

TEST(ConverterSim, PowerUpLeavesTheIdentityInTheTerminalAndReadsItBack) {
    struct Case {
        std::uint16_t answer;
        std::uint64_t mismatches;
    } cases[] = {{10542, 0}, {10543, 1}};
    for (const auto& c : cases) {
        TLine line;
        // At power-up the simulator writes to terminal memory from 0x1000: eight text bytes and
        // then the word 10542, high byte first.
        const int write = line.WaitFor(IsMemoryWrite, 1000, 0);
        ASSERT_GE(write, 0);
        const auto& w = line.frames[static_cast<std::size_t>(write)].payload;
        EXPECT_EQ(HighFirstWord(w[3], w[4]), 0x1000);
        EXPECT_EQ(std::string(w.begin() + 5, w.begin() + 13), "ZYM-T075");
        EXPECT_EQ(HighFirstWord(w[13], w[14]), 10542);
        const int read = line.WaitFor(IsMemoryRead, 1000, static_cast<std::size_t>(write));
        ASSERT_GE(read, 0);
        const auto& r = line.frames[static_cast<std::size_t>(read)].payload;
        // The read-back asks for 0x1008, the address just past the eight text bytes, where the
        // written word sits.
        ASSERT_EQ(DisplayEchoAddress(r), 0x1008);
        // An idle frame, or an answer for another address, is not taken for the answer.
        line.SendIdle();
        // Neither the idle frame nor an answer for 0x1010 is recorded as the answer; only the
        // answer at the requested address is.
        line.Send(req::MemoryAnswer, 0x1010, {c.answer});
        EXPECT_TRUE(line.sim->MemoryAnswers().empty());
        line.Send(req::MemoryAnswer, 0x1008, {c.answer});
        ASSERT_EQ(line.sim->MemoryAnswers().size(), 1u);
        // The answer is kept split into high and low byte.
        EXPECT_EQ(line.sim->MemoryAnswers()[0].first, c.answer >> 8);
        EXPECT_EQ(line.sim->MemoryAnswers()[0].second, c.answer & 0xFF);
        // An answer that differs from the written word, 10543 against 10542, counts one mismatch.
        EXPECT_EQ(line.sim->Counters().memoryAnswerMismatches, c.mismatches);
    }
}

TEST(ConverterSim, TerminalMemoryTrafficOnRequestAndPeriodically) {
    {
        TSimOptions o = TLine::Unpaced();
        // With the power-up check off, three seconds pass without any memory write or read.
        o.terminalMemoryCheck = false;
        TLine line(Sample(), o);
        line.sim->AdvanceMs(3000);
        EXPECT_LT(line.WaitFor([](const TReceived& r) { return IsMemoryWrite(r) || IsMemoryRead(r); }, 0, 0), 0);
        std::array<std::uint8_t, 16> block{};
        for (std::size_t i = 0; i < 16; ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
        const std::size_t from = line.frames.size();
        line.sim->WriteTerminalMemory(0x0120, block);
        // The requested write goes out first, carrying the 16 bytes from 0x0120, and the read for
        // 0x0124 follows it.
        line.sim->RequestTerminalMemory(0x0124);
        const int write = line.WaitFor(IsMemoryWrite, 1000, from);
        ASSERT_GE(write, 0);
        const auto& w = line.frames[static_cast<std::size_t>(write)].payload;
        EXPECT_EQ(HighFirstWord(w[3], w[4]), 0x0120);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), w.begin() + 5));
        const int read = line.WaitFor(IsMemoryRead, 1000, static_cast<std::size_t>(write));
        ASSERT_GE(read, 0);
        const auto& r = line.frames[static_cast<std::size_t>(read)].payload;
        EXPECT_EQ(DisplayEchoAddress(r), 0x0124);
    }
    {
        TSimOptions o = TLine::Unpaced();
        o.terminalMemoryCheck = false;
        // A period of 16 makes the simulator write and read terminal memory repeatedly on its own,
        // at addresses from 0x1100 up.
        o.terminalMemoryPeriod = 16;
        TLine line(Sample(), o);
        line.sim->AdvanceMs(5000);
        std::size_t writes = 0, reads = 0;
        for (const auto& f : line.frames) {
            if (IsMemoryWrite(f)) {
                ++writes;
                EXPECT_GE(HighFirstWord(f.payload[3], f.payload[4]), 0x1100);
            }
            reads += IsMemoryRead(f);
        }
        EXPECT_GT(writes, 2u);
        EXPECT_GT(reads, 2u);
        // Nobody answered them; each was given up after a few frames.
        EXPECT_GE(line.sim->Counters().memoryReadsUnanswered, reads - 1);
    }
}

TEST(ConverterSim, OwnTerminalsAnswerEachDisplayFrame) {
    struct Case {
        bool prog, oper;
        std::vector<std::uint8_t> after;
    } cases[] = {{true, false, {'K'}}, {false, true, {'k'}}, {true, true, {'K', 'k'}}, {false, false, {}}};
    for (const auto& c : cases) {
        TLine line;
        line.sim->Faults().progTerminal = c.prog;
        line.sim->Faults().operTerminal = c.oper;
        const int m = line.WaitType(msg::Display);
        ASSERT_GE(m, 0);
        // Five simulated milliseconds after a display frame are enough for the simulator's own
        // terminals to answer it.
        line.sim->AdvanceMs(5);
        std::vector<std::uint8_t> after;
        // Collects the frame types up to the next 'M' frame: 'K' for the programming terminal, 'k'
        // for the operator terminal, in that order when both are on.
        for (std::size_t i = static_cast<std::size_t>(m) + 1; i < line.frames.size() && line.frames[i].type != 'M'; ++i)
            after.push_back(line.frames[i].type);
        EXPECT_EQ(after, c.after);
    }
}

TEST(ConverterSim, SilenceCorruptionAndDroppedAnswers) {
    {
        TLine line;
        // A silent converter sends nothing, not even an answer to a request, and starts sending
        // display frames again once the knob is cleared.
        line.sim->Faults().silent = true;
        line.sim->AdvanceMs(1000);
        line.Send(req::Identify, 0, {0});
        line.sim->AdvanceMs(1000);
        EXPECT_TRUE(line.frames.empty());
        line.sim->Faults().silent = false;
        EXPECT_GE(line.WaitType(msg::Display), 0);
    }
    {
        TLine line;
        // With the fraction at 1, every frame fails to decode.
        line.sim->Faults().corruptFraction = 1.0;
        line.sim->AdvanceMs(500);
        ASSERT_FALSE(line.frames.empty());
        for (const auto& f : line.frames) EXPECT_EQ(f.type, kInvalidFrame);
    }
    {
        TLine line;
        line.sim->Faults().dropFraction = 1.0;
        // Answers are dropped, yet display frames still come and each dropped answer is counted.
        EXPECT_LT(line.Request(req::Identify, 0, {0}, msg::Configuration), 0);
        EXPECT_GE(line.WaitType(msg::Display), 0);
        EXPECT_GT(line.sim->Counters().droppedAnswers, 0u);
    }
    {
        // A third of the frames broken: some survive, the rest fail their checksum.
        TLine line;
        line.sim->Faults().corruptFraction = 0.3;
        line.sim->AdvanceMs(10000);
        std::size_t bad = 0;
        for (const auto& f : line.frames) bad += f.type == kInvalidFrame;
        // Each frame that fails to decode is counted once as corrupted.
        EXPECT_EQ(bad, line.sim->Counters().corruptedFrames);
        EXPECT_GT(bad, 0u);
        EXPECT_LT(bad, line.frames.size());
    }
}

TEST(ConverterSim, NoiseBeforeAFrameDoesNotHideIt) {
    TLine line;
    ASSERT_GE(line.WaitType(msg::Display), 0);
    const std::size_t from = line.frames.size();
    // The stray bytes before the real frame must not swallow it: the frame is still answered, and
    // the noise counts as exactly one bad PC frame.
    TBytes bytes{0x31, 0x32, 0x03, 0x7F};
    const TBytes frame = EncodeFrame(BuildRequestPayload(0, 0, req::Identify, 0, std::vector<std::uint16_t>{0}));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    line.sim->OnBytesFromPc(bytes);
    EXPECT_GE(line.WaitFor([](const TReceived& r) { return r.type == msg::Configuration; }, 100, from), 0);
    EXPECT_EQ(line.sim->Counters().badPcFrames, 1u);
}

TEST(ConverterSim, SameSeedSameLine) {
    auto run = [](std::uint64_t seed) {
        TSimOptions o = TLine::Unpaced();
        o.seed = seed;
        TLine line(Sample(), o);
        line.sim->SetRunning(true);
        // Running the drive and corrupting a fifth of the frames gives the seed something to
        // decide.
        line.sim->Faults().corruptFraction = 0.2;
        for (int i = 0; i < 20; ++i) {
            line.WaitType(msg::Display);
            line.Send(req::ReadData, 0x0400, {8});
        }
        std::vector<TBytes> out;
        for (const auto& f : line.frames) out.push_back(f.payload);
        return out;
    };
    // The same seed yields identical payloads, and a different seed yields a different line.
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

TEST(ConverterSim, PacingHoldsTheLineRate) {
    TSimOptions o;
    o.paced = true;
    TLine line(Sample(), o);
    // Keep the line busy: answer every display frame with the longest block read.
    std::size_t seen = 0;
    for (int ms = 0; ms < 10000; ++ms) {
        line.sim->AdvanceMs(1);
        for (; seen < line.frames.size(); ++seen) {
            const auto& f = line.frames[seen];
            // Every display frame and every config answer is met with a 125-word read, so that a
            // request is always waiting.
            if (f.type == msg::Display || f.type == msg::ConfigWords)
                line.Send(req::ReadConfig, line.sim->Image().tableAreaStart, {125});
        }
    }
    std::uint64_t total = 0;
    // byteTimes pairs a simulated time in microseconds with the bytes put on the line then. The
    // running total is checked against the rate at each point: at one second at most 1920 + 1
    // bytes.
    for (const auto& [t, n] : line.byteTimes) {
        total += n;
        // Never more on the line than 1920 bytes a second allow (one byte of rounding).
        ASSERT_LE(total, t * kSimLineBytesPerSecond / 1000000u + 1) << "at " << t;
    }
    const double seconds = static_cast<double>(line.sim->NowMicros()) / 1e6;
    const double rate = static_cast<double>(total) / seconds;
    // Reports the measured rate only; the assertions follow.
    std::printf("paced line: %llu bytes in %.3f s of simulated time = %.1f bytes/s (%.1f%% of 1920)\n",
                static_cast<unsigned long long>(total), seconds, rate, 100.0 * rate / 1920.0);
    // Answers follow requests back to back, so the line is nearly always busy.
    EXPECT_GT(rate, 0.85 * 1920);
    // Back-to-back answers of 516 bytes each arrive 516 / 1920 s = 268.75 ms apart
    // (plus the PC's 1 ms steps), on the simulated clock.
    std::vector<std::uint64_t> times;
    for (const auto& f : line.frames)
        if (f.type == msg::ConfigWords) times.push_back(f.time);
    ASSERT_GT(times.size(), 10u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Gaps between the big answers stay between the byte time of 268750 microseconds and
        // 280000.
        EXPECT_GE(times[i] - times[i - 1], 268750u) << i;
        EXPECT_LE(times[i] - times[i - 1], 280000u) << i;
    }
}

TEST(ConverterSim, UnpacedLineDeliversAtOnce) {
    TLine line;
    ASSERT_GE(line.WaitType(msg::Display), 0);
    const std::uint64_t before = line.sim->NowMicros();
    const std::size_t from = line.frames.size();
    line.Send(req::ReadConfig, line.sim->Image().tableAreaStart, {125});
    ASSERT_EQ(line.frames.size(), from + 1);
    // Unpaced, the answer is stamped with the same simulated time as the request.
    EXPECT_EQ(line.frames.back().time, before);
}

TEST(ConverterSim, LiveValuesFollowTheRunningMotorAndEventsAreLogged) {
    TLine line;
    // The low byte of extended word 5504 counts events, and its high byte is the index of the
    // newest one. Each event takes four words from 6144.
    const std::uint16_t eventsBefore = line.sim->ExtendedWord(5504);
    // The 10 s ramp times to the 50 Hz maximum: 7 s up to the 35.0 Hz setpoint and 7 s down.
    line.sim->SetRunning(true);
    line.sim->AdvanceMs(8000);
    // RAM word 1 holds the frequency in tenths of a hertz: 350 is the 35.0 Hz setpoint.
    EXPECT_EQ(line.sim->RamWord(1), 350);
    EXPECT_GT(line.sim->RamWord(2), 0);
    line.sim->SetRunning(false);
    line.sim->AdvanceMs(8000);
    EXPECT_EQ(line.sim->RamWord(1), 0);
    EXPECT_EQ(line.sim->RamWord(2), 0);
    const std::uint16_t after = line.sim->ExtendedWord(5504);
    // Start and stop add exactly two events.
    EXPECT_EQ((after & 0xFF) - (eventsBefore & 0xFF), 2);
    const unsigned newest = after >> 8;
    EXPECT_EQ(line.sim->ExtendedWord(6144 + 4 * newest), simevent::Stop);
    // Adding 255 modulo 256 steps back one index with wrap-around, so index 0 leads to 255; that
    // entry holds the start.
    EXPECT_EQ(line.sim->ExtendedWord(6144 + 4 * ((newest + 255) % 256)), simevent::Start);
}

TEST(ConverterSim, RunningValuesRampAtTheRampTimesAndFollowTheLoad) {
    // 25 s and 12.5 s from 0 to the 50 Hz maximum frequency (2-1-1): up at 2 Hz, down
    // at 4 Hz a second, to the 35 Hz setpoint.
    std::string error;
    auto make = [&] {
        auto sim = TConverterSim::Create(Sample(), TLine::Unpaced(), nullptr, error);
        EXPECT_TRUE(sim) << error;
        // Parameters 23 and 24 set the up and down ramp times.
        sim->ChangeParameterAtConverter(23, 250);
        sim->ChangeParameterAtConverter(24, 125);
        sim->SetRunning(true);
        return sim;
    };
    auto sim = make();
    const auto word = [&](std::uint16_t p) { return static_cast<int>(sim->RamWord(p)); };
    sim->AdvanceMs(5000);
    // Ramping up at 2 Hz a second for 5 s gives 10.0 Hz, word 100.
    EXPECT_NEAR(word(1), 100, 2) << "10.0 Hz after 5 s";
    EXPECT_NEAR(word(3), 80, 2) << "U/f: 400 V at 50 Hz";
    EXPECT_NEAR(word(5), 294, 6) << "speed follows frequency";
    const int accelerating = word(2);
    sim->AdvanceMs(20000);
    EXPECT_EQ(word(1), 350);
    const int steady = word(2);
    EXPECT_GT(accelerating, steady) << "current rises while accelerating";
    EXPECT_GT(steady, 0);
    EXPECT_GT(word(4), 0);
    // The bound works out to 420.
    EXPECT_LE(word(4), 7.5 * 0.7 * 0.8 * 100) << "power: frequency times load";

    // The same drive stepped a millisecond at a time has the same values at the same time.
    auto fine = make();
    for (int ms = 0; ms < 25000; ++ms)
        fine->AdvanceMs(1);
    // Stepping one millisecond at a time must give exactly the same words 1 to 8 as one 25-second
    // step.
    for (std::uint16_t p = 1; p <= 8; ++p)
        EXPECT_EQ(fine->RamWord(p), sim->RamWord(p)) << p;

    sim->SetRunning(false);
    sim->AdvanceMs(4000);
    // After 4 s of ramping down at 4 Hz a second from 35 Hz the frequency is 19.0 Hz, word 190. By
    // 10 s (35 / 4 = 8.75 s) it has reached 0.
    EXPECT_NEAR(word(1), 190, 2) << "down at the decel rate";
    sim->AdvanceMs(6000);
    for (std::uint16_t p = 1; p <= 5; ++p)
        EXPECT_EQ(word(p), 0) << p;

    // The ramp times count to the maximum frequency: twice the maximum, twice the rate.
    sim = make();
    // Doubling the maximum frequency to 1000 doubles the up rate to 4 Hz a second, so 5 s gives
    // 20.0 Hz.
    sim->ChangeParameterAtConverter(20, 1000);
    sim->AdvanceMs(5000);
    EXPECT_NEAR(word(1), 200, 2) << "20.0 Hz after 5 s";
}

} // namespace
} // namespace tvx

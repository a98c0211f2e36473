/*
 * Paces the block reads of the copying jobs through the link engine. Send records when a request
 * went and how many words it asked for. MaySend lets a repeat go only once that request's answer
 * window has passed or RepeatNow forced it. TakeAnswer ends the wait only for the answer to the
 * same code and address.
 */
#include "line/BlockReader.h"

#include "line/LinkEngine.h"

namespace tvx {

std::uint64_t TBlockReader::AnswerWindowMs(std::uint16_t count) {
    // On the wire a frame is two characters a byte and six more: start, length, check sum, end.
    constexpr std::uint64_t kRequestBytes = 2 * 8 + 6;
    constexpr std::uint64_t kDisplayBytes = 2 * 29 + 6;
    constexpr std::uint64_t kMarginMs = 60;
    const std::uint64_t answerBytes = 2 * (5 + 2 * std::uint64_t{count}) + 6;
    // For 32 words: 22 + 64 + 144 = 230 bytes, and 230000 / 1920 = 119 ms with integer division,
    // plus the 60 ms margin gives 179 ms.
    return (kRequestBytes + kDisplayBytes + answerBytes) * 1000 / 1920 + kMarginMs;
}

std::uint16_t TBlockReader::Smaller(std::uint16_t count) {
    return count > kSmallestBlock ? static_cast<std::uint16_t>(count - kBlockStep) : count;
}

void TBlockReader::Reset() {
    outstanding_ = false;
    repeatNow_ = false;
}

bool TBlockReader::MaySend() const {
    return !outstanding_ || repeatNow_ || engine_.NowMs() >= sentAtMs_ + AnswerWindowMs(sentCount_);
}

std::uint16_t TBlockReader::Send(std::uint8_t code, std::uint32_t address, std::uint16_t maxCount) {
    const std::uint16_t count = engine_.SendBlockRead(code, address, maxCount);
    if (count == 0) return 0;
    outstanding_ = true;
    repeatNow_ = false;
    sentAtMs_ = engine_.NowMs();
    sentCount_ = count;
    return count;
}

std::optional<TSentRead> TBlockReader::TakeAnswer(std::uint8_t code, std::uint32_t address) {
    const auto& read = engine_.AnsweredRead();
    if (!read || read->Code != code || read->Address != address) return std::nullopt;
    outstanding_ = false;
    repeatNow_ = false;
    return read;
}

} // namespace tvx

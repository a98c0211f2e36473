// How much of a 10 ms poll pass the per-frame work costs: decoding a display
// frame, encoding a request and formatting a screen of value texts.
#include "protocol/FrameCodec.h"
#include "protocol/ValueConversions.h"
#include "protocol/ValueFormat.h"

#include <benchmark/benchmark.h>

using namespace tvx;

static void DecodeDisplayFrame(benchmark::State& state) {
    TBytes payload(29, 0x41);
    payload[0] = 'M';
    const TBytes frame = EncodeFrame(payload);
    TBytes out;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeFrame(frame, out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(DecodeDisplayFrame);

static void EncodeWriteRequest(benchmark::State& state) {
    const std::uint16_t values[] = {1, 2, 3, 4};
    for (auto _ : state) benchmark::DoNotOptimize(EncodeFrame(BuildRequestPayload(0, 0, req::WriteParam4, 0x1234, values)));
}
BENCHMARK(EncodeWriteRequest);

static void ValueTextScreen(benchmark::State& state) {
    SetDecimalSeparator(",");
    std::uint16_t raw = 0;
    for (auto _ : state) {
        for (unsigned format : {0u, 1u, 2u, 9u, 11u, 17u, 26u})
            benchmark::DoNotOptimize(valueformat::WordText(format, raw++, true));
    }
}
BENCHMARK(ValueTextScreen);

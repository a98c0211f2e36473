// The modify dialog's entry conversion: typed text into the raw word (or text) of a
// parameter of any format, and the commit into the model. The input: a menu line
// selector, the parameter's type word, limits and value (16 bits each), then the text.
#include "fuzz/FuzzSupport.h"
#include "params/EntryConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    static const TFrequencyConverter sample = fuzz::SampleModel();
    fuzz::TInput in(data, size);
    TFrequencyConverter model = sample;
    const std::size_t line = in.Word() % model.LineCount();
    TParamEntry param;
    param.TypeWord = in.Word();
    param.Min = in.Word();
    param.Max = in.Word();
    param.Value = in.Word();
    const std::string text = in.Rest();
    try {
        (void)ConvertEntry(model, param, text);
    } catch (const TRangeError&) {
        // The parameter's selector options lie outside the tables: refused, as promised.
    }
    // The dialog's way: an edit of a menu line, its parameter changed to
    // the fuzzer's format and limits.
    TParamEdit edit = model.BeginEdit(line, TValueSlot::Value);
    edit.EditParam.TypeWord = param.TypeWord;
    edit.EditParam.Min = param.Min;
    edit.EditParam.Max = param.Max;
    try {
        (void)ApplyEntry(model, edit, text);
        (void)model.ValueText(line, TValueSlot::Value, true);
    } catch (const TRangeError&) {
    }
    return 0;
}

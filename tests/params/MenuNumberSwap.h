#pragma once
// A converter of another software version, as far as its menu goes: two parameters
// shown at each other's menu numbers.
#include "model/FrequencyConverter.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tvx::testing {

// Lines `x` and `y` (of the same depth) trade their parameters, texts and access
// with them; the menu numbers stay in place, so the menu order does not change.
inline void SwapMenuNumbers(TFrequencyConverter& model, const std::string& x, const std::string& y) {
    const std::size_t i = LineOf(model, x);
    const std::size_t k = LineOf(model, y);
    ASSERT_EQ(model.MenuTable[i].DepthLevel(), model.MenuTable[k].DepthLevel());
    std::swap(model.MenuTable[i], model.MenuTable[k]);
    std::swap(model.MenuTable[i].Code, model.MenuTable[k].Code);
    model.ParamTable.at(model.MenuTable[i].ParamIndex()).MenuIndex = static_cast<std::uint16_t>(i);
    model.ParamTable.at(model.MenuTable[k].ParamIndex()).MenuIndex = static_cast<std::uint16_t>(k);
}

} // namespace tvx::testing

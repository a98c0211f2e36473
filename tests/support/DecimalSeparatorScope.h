#pragma once
// Sets the system's decimal separator for one test and puts the old one back.
#include "protocol/ValueConversions.h"

#include <string>

namespace tvx::testsupport {

class TDecimalSeparatorScope {
public:
    explicit TDecimalSeparatorScope(std::string separator) : saved_(DecimalSeparator()) {
        SetDecimalSeparator(std::move(separator));
    }
    ~TDecimalSeparatorScope() { SetDecimalSeparator(saved_); }
    TDecimalSeparatorScope(const TDecimalSeparatorScope&) = delete;
    TDecimalSeparatorScope& operator=(const TDecimalSeparatorScope&) = delete;

private:
    std::string saved_;
};

} // namespace tvx::testsupport

#include "protocol/RequestQueue.h"

#include "protocol/FrameCodec.h"

namespace tvx {

void TRequestQueue::ResetToIdentify() {
    items_.clear();
    TRequest identify;
    identify.Active = 1;
    identify.Code = req::Identify;
    items_.push_back(identify);
}

TRequest& TRequestQueue::ReplaceWith(std::uint8_t code) {
    // A fresh record rather than the old head's leftovers (menu index, further
    // values, retries), which would mean nothing for the new request.
    items_.clear();
    TRequest& r = items_.emplace_back();
    r.Active = 1;
    r.Code = code;
    return r;
}

} // namespace tvx

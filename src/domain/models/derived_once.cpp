#include "domain/models/derived_once.h"

namespace nimbral::detail {

std::mutex &derivationMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace nimbral::detail

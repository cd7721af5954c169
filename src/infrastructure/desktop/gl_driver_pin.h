#pragma once

#include <dlfcn.h>
#include <link.h>
#include <string_view>

namespace nimbral {

// Mesa unloads its driver when the last window goes, and a leak report at exit can then no longer name the
// library for the suppressions file. Keeps every loaded driver mapped until the process ends; sanitizer
// builds call it while a window is open.
inline void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace nimbral

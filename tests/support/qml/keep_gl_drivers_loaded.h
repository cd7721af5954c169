#pragma once

#include <dlfcn.h>
#include <link.h>
#include <string_view>

namespace nimbral::testing {

// Mesa unloads its driver at exit, and the leak report can then no longer name it for the suppressions
// file; pinning the loaded drivers lets their own leaks be recognised. Call while a window is open.
inline void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace nimbral::testing

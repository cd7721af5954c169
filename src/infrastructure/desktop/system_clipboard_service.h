#pragma once

#include "infrastructure/desktop/clipboard_service.h"

namespace nimbral {

// The application's clipboard. On X11 the text leaves with the process unless a clipboard manager took it.
class SystemClipboardService : public ClipboardService {
public:
    void setText(const QString &text) override;
};

} // namespace nimbral

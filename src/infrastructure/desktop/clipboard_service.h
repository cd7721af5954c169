#pragma once

#include <QString>

namespace nimbral {

// Plain text onto the system clipboard. UI thread only; a write is not verified.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;

    virtual void setText(const QString &text) = 0;
};

} // namespace nimbral

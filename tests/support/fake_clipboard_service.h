#pragma once

#include "infrastructure/desktop/clipboard_service.h"

#include <QStringList>

namespace nimbral::testing {

// Records every text put on the clipboard, oldest first.
class FakeClipboardService : public ClipboardService {
public:
    void setText(const QString &text) override { texts.append(text); }

    QStringList texts;
};

} // namespace nimbral::testing

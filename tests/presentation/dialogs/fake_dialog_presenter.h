#pragma once

#include "presentation/dialogs/dialog_router.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace nimbral::testing {

// Shows nothing: records what the router presents and dismisses, and fails the next show on request.
class FakeDialogPresenter final : public DialogPresenter {
public:
    explicit FakeDialogPresenter(DialogRouter &router) : m_router(router) { router.setPresenter(this); }
    ~FakeDialogPresenter() override { m_router.setPresenter(nullptr); }

    void present(int id, const DialogRequest &request) override {
        if (failNextShow) {
            failNextShow = false;
            throw std::runtime_error("the popup failed to build");
        }
        shown.append(request.objectName());
        lastId = id;
    }
    void dismiss(int id) override { dismissed.append(id); }

    // The request of the topmost open dialog; null when none is open.
    const DialogRequest *top() const {
        const std::vector<int> ids = m_router.openDialogIds();
        return ids.empty() ? nullptr : m_router.request(ids.back());
    }
    template <typename Inputs> const Inputs *topInputs() const {
        const DialogRequest *request = top();
        return request ? std::any_cast<Inputs>(&request->inputs) : nullptr;
    }

    bool failNextShow = false;
    QStringList shown; // object names, in the order shown
    QList<int> dismissed;
    int lastId = 0;

private:
    DialogRouter &m_router;
};

} // namespace nimbral::testing

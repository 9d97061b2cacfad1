#pragma once

#include "core/authentication/previous_accounts/secure_store.h"

#include <memory>

class QThread;

namespace movra {

// A secure store whose every operation runs on a given thread, in order, and is answered on the
// caller's thread. The platform's store (the Secret Service over D-Bus, with a key exchange
// for its session) otherwise does its round trips and its cryptography in the caller's event
// loop: at start-up that loop is busy building and painting the window, and the saved accounts
// came only after the sign-in page had been painted once with its waiting box. On its own thread
// the read runs beside the start and is there when the page is built. The wrapped store is used
// on that thread only; a failure it throws reaches the caller unchanged.
class WorkerThreadSecureStore final : public SecureStore
{
public:
    // `thread` runs an event loop and outlives this store.
    WorkerThreadSecureStore(std::shared_ptr<SecureStore> store, QThread* thread);
    // An operation still running on the thread is not answered.
    ~WorkerThreadSecureStore() override;
    WorkerThreadSecureStore(const WorkerThreadSecureStore&) = delete;
    WorkerThreadSecureStore& operator=(const WorkerThreadSecureStore&) = delete;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<SecureStore> m_store;
    QObject* m_context;
};

} // namespace movra

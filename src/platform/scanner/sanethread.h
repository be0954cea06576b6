#pragma once

#include <QThread>

#include <memory>

// The one thread on which every call into the scanner library runs: the library is not made for
// calls from several threads. It lives while any scanner service uses it; the library is set up
// on first use and shut down when the thread ends.
class SaneThread final : public QThread
{
public:
    static std::shared_ptr<SaneThread> acquire();
    // Sets the library up once; only on this thread. False when it cannot start.
    static bool initialize();

protected:
    void run() override;
};

#pragma once
// Prices the favourites again in the background: one round at a time on a
// thread of its own (with its own conversion client), never on the window's
// thread; the outcome is handed back on the thread that owns this object.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "PriceRound.h"
#include "Taobaoke_Items_Convert.h"

class TPriceWatch : public QObject {
    Q_OBJECT
public:
    explicit TPriceWatch(QObject* parent = nullptr);
    // Stops a running round (its request is cut short) and waits for it.
    ~TPriceWatch() override;

    // Starts a round over `ids` unless one runs (false then).
    bool Start(std::vector<std::string> ids, std::string baseUrl, std::string pid);
    bool Running() const { return running_; }

    // Called on the owner's thread with each round's outcome.
    std::function<void(const TPriceRoundOutcome&)> done;

private:
    void Join();

    TTaobaoke_Items_Convert client_; // used only by the round's thread while it runs
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};

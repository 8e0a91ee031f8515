/*
 * Runs one PriceRound on its own thread and hands the outcome to done through a call queued to
 * this object. That call first clears running_ and joins the finished thread.
 */
#include "PriceWatch.h"

#include <QMetaObject>

TPriceWatch::TPriceWatch(QObject* parent) : QObject(parent) {}

TPriceWatch::~TPriceWatch()
{
    stop_ = true;
    client_.Http.Abort();
    Join();
}

void TPriceWatch::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool TPriceWatch::Start(std::vector<std::string> ids, std::string baseUrl, std::string pid)
{
    if (running_ || stop_)
        return false;
    // Guards against a thread left joinable, because assigning over a joinable std::thread
    // terminates the program.
    Join();
    running_ = true;
    thread_ = std::thread([this, ids = std::move(ids), baseUrl = std::move(baseUrl), pid = std::move(pid)] {
        TPriceRoundOutcome out = PriceRound(client_, baseUrl, pid, ids, [this] { return stop_.load(); });
        // Queued to this object: dropped with it when it is gone first.
        QMetaObject::invokeMethod(
            this,
            [this, out = std::move(out)] {
                running_ = false;
                Join();
                if (done)
                    done(out);
            },
            Qt::QueuedConnection);
    });
    return true;
}

/*
 * Keeps three independent pieces of process-wide state, each behind its own mutex: the remembered
 * default printer, a one-holder turn, and a count of running jobs. The turn and the count pair
 * their mutex with a condition variable, so waiting threads sleep until a release or the last end.
 */
#include "print_jobs.h"

#include "zelshell/publish.h"

#include <condition_variable>
#include <mutex>

namespace ZELShell {

namespace {

std::mutex previousLock;
std::optional<std::u16string> previous;

std::mutex turnLock;
std::condition_variable turnFree;
bool turnTaken = false;

std::mutex countLock;
std::condition_variable countZero;
long jobs = 0;

}  // namespace

void PreviousDefaultPrinter::remember(const std::u16string& name) {
    std::lock_guard<std::mutex> hold(previousLock);
    previous = name;
}

void PreviousDefaultPrinter::restore(zelplatform::PrinterSystem& printers) {
    std::lock_guard<std::mutex> hold(previousLock);
    // Without a remembered name this does nothing, so calling it repeatedly is harmless.
    if (!previous)
        return;
    printers.setDefaultPrinter(*previous);
    previous.reset();
}

std::optional<std::u16string> PreviousDefaultPrinter::remembered() {
    std::lock_guard<std::mutex> hold(previousLock);
    return previous;
}

bool PrintTurn::tryTake() {
    std::lock_guard<std::mutex> hold(turnLock);
    if (turnTaken)
        return false;
    turnTaken = true;
    return true;
}

void PrintTurn::take() {
    std::unique_lock<std::mutex> hold(turnLock);
    // The condition is checked again on waking, since tryTake may have got in first.
    turnFree.wait(hold, [] { return !turnTaken; });
    turnTaken = true;
}

void PrintTurn::release() {
    {
        std::lock_guard<std::mutex> hold(turnLock);
        turnTaken = false;
    }
    turnFree.notify_one();
}

void PrintJobCount::begin() {
    std::lock_guard<std::mutex> hold(countLock);
    ++jobs;
}

void PrintJobCount::end() {
    std::lock_guard<std::mutex> hold(countLock);
    // Each begin needs exactly one end, or waiters stay blocked.
    if (--jobs == 0)
        countZero.notify_all();
}

void PrintJobCount::waitForNone() {
    std::unique_lock<std::mutex> hold(countLock);
    countZero.wait(hold, [] { return jobs == 0; });
}

void WaitForPrintJobs() { PrintJobCount::waitForNone(); }

}  // namespace ZELShell

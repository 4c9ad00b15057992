#pragma once

// The calling thread's place in the component run time. The system's
// CoCreateInstance, GetActiveObject and the objects they hand out need it
// on every thread that calls them, and a thread's apartment is entered by
// the thread itself. Keep one of these for as long as the thread holds
// automation objects, and release every object before it goes.

namespace zelplatform {

class ComApartment {
public:
    // Enters a single-threaded apartment. A thread that is in one already
    // stays in it (the entry is counted and undone again); a thread in the
    // multithreaded apartment stays there, its caller's choice.
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // Undoes the entry now rather than at the end of the scope.
    void leave();
    // Whether this helper's entry is in force (always false on POSIX,
    // where automation needs no apartment).
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

}  // namespace zelplatform

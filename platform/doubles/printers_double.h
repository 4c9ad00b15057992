/*
 * Answers printer calls from a list the test fills in, with one mutex held while methods touch the
 * fields. Each print is stored with the default printer of that moment, which shows whether a
 * change of default came before it. The public fields can also be set directly, without the lock,
 * so set them before other threads use the object.
 */
#pragma once

// A printer system for tests: a list of printers, a default that tests
// can read back, a record of every change and print, and a print that runs
// a prepared action (such as writing a package at the path the printer's
// settings name).

#include "zelplatform/printers.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zelplatform {

class PrinterSystemDouble : public PrinterSystem {
public:
    std::vector<PrinterEntry> printers;
    std::u16string current;
    bool defaultReadable = true;
    std::function<bool(const std::string& path)> onPrint;

    bool defaultPrinter(std::u16string* name) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (!defaultReadable)
            return false;
        *name = current;
        return true;
    }
    bool setDefaultPrinter(const std::u16string& name) override {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before the name is looked up, so refused changes appear in the record too.
        changes_.push_back(name);
        // An empty name matches the first printer and so clears the default; with an empty list
        // even that answers false.
        for (const PrinterEntry& p : printers)
            if (p.name == name || name.empty()) {
                current = name;
                return true;
            }
        return false;
    }
    bool driverName(const std::u16string& printer, std::u16string* driver) override {
        std::lock_guard<std::mutex> hold(lock_);
        for (const PrinterEntry& p : printers)
            if (p.name == printer) {
                *driver = p.driver;
                return true;
            }
        return false;
    }
    bool listPrinters(std::vector<PrinterEntry>* out) override {
        std::lock_guard<std::mutex> hold(lock_);
        *out = printers;
        return true;
    }
    bool printFile(const std::string& path, const std::u16string& title) override {
        // The action is copied under the lock and run after it is released. The mutex is not
        // recursive, so an action that calls now() or setDefaultPrinter() would otherwise block
        // itself.
        std::function<bool(const std::string&)> action;
        {
            std::lock_guard<std::mutex> hold(lock_);
            printed_.push_back({path, title, current});
            action = onPrint;
        }
        return action ? action(path) : true;
    }

    struct Print {
        std::string path;
        std::u16string title;
        std::u16string printer;
    };
    std::vector<Print> printed() {
        std::lock_guard<std::mutex> hold(lock_);
        return printed_;
    }
    std::vector<std::u16string> changes() {
        std::lock_guard<std::mutex> hold(lock_);
        return changes_;
    }
    std::u16string now() {
        std::lock_guard<std::mutex> hold(lock_);
        return current;
    }

private:
    std::mutex lock_;
    std::vector<Print> printed_;
    std::vector<std::u16string> changes_;
};

}  // namespace zelplatform

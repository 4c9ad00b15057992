#pragma once

// What the publishing tests share: a private folder, packages written by
// Python's zipfile (by a few lines of our own where there is no Python),
// recording doubles of the mail client, the package
// printer's settings and the observer, and services built from them.

#include "../../../platform/doubles/ui_double.h"
#include "zelshell/publish.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shelltest {

std::u16string Wide(const std::string& text);
std::string Narrow(const std::u16string& text);

// A package with one section named `section`, written by Python's zipfile
// behind the 12-byte header; on Windows its entries are stored by the
// fixture itself.
void WriteZipfilePackage(const std::string& path, const std::string& section);
// The titles of a package's sections in order, read by our reader; empty
// when it does not open.
std::vector<std::string> SectionTitles(const std::string& path);
bool Exists(const std::string& path);
// Runs a program (no shell, through the platform's runner) and answers its exit status, -1 when it did
// not end normally; `output` gets its standard output.
int RunProgram(const std::vector<std::string>& arguments, std::string* output);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

class RecordingMailer : public ZELShell::PackageMailer {
public:
    zelplatform::MailOutcome answer = zelplatform::MailOutcome::kFinished;
    std::vector<std::vector<std::u16string>> sent;
    // Whether each attachment existed when it was handed over.
    std::vector<bool> existed;
    std::vector<std::string> contents;  // of each attachment then
    zelplatform::MailOutcome send(const std::vector<std::u16string>& packages) override;

private:
    std::mutex lock_;
};

class RecordingWriterSettings : public ZELShell::WriterSettings {
public:
    std::vector<std::u16string> failing;  // value names that cannot be set
    bool setValue(const std::u16string& name, const std::u16string& text) override;
    std::u16string value(const std::u16string& name);
    std::vector<std::pair<std::u16string, std::u16string>> history();

private:
    std::mutex lock_;
    std::vector<std::pair<std::u16string, std::u16string>> history_;
};

class RecordingObserver : public ZELShell::PublishObserver {
public:
    void packageMade(const std::u16string& document, const std::u16string& package) override;
    void publishFailed(const std::u16string& document, const std::string& reason) override;
    void packageKept(const std::u16string& package) override;
    std::vector<std::u16string> made();
    std::vector<std::string> failures();
    std::vector<std::u16string> kept();

private:
    std::mutex lock_;
    std::vector<std::u16string> made_;
    std::vector<std::string> failures_;
    std::vector<std::u16string> kept_;
};

class PublishFixture {
public:
    PublishFixture();
    ~PublishFixture();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::u16string wpath(const std::string& name) const { return Wide(path(name)); }

    std::shared_ptr<zelplatform::RecordingUserInterface> ui;
    std::shared_ptr<RecordingMailer> mailer;
    std::shared_ptr<RecordingWriterSettings> writer;
    std::shared_ptr<RecordingObserver> observer;
    std::vector<std::intptr_t> windows;  // brought to the top
    ZELShell::PublishServices services;

private:
    std::string dir_;
};

}  // namespace shelltest

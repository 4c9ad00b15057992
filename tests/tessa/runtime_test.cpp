/*
 * Exercises WindowsRunTime and the parts built around it: file tickets, the temporary page file,
 * the memory budget and the heap. Tests that need a runtime build their own, and the file tests
 * work on real files in a TempDir. Reads and writes hand out tickets, which are inspected and then
 * given back through releaseTicket; the budget's grants are returned in a similar way. The sizing
 * rules are fed made-up memory figures, so those expected numbers do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/test_session.h"
#include "tessa/image/job_manager.h"
#include "tessa/image/paging_system.h"
#include "tessa/runtime/heap.h"
#include "tessa/runtime/run_time.h"

using namespace Tessa;
using namespace TessaTest;

// One runtime serves all the cases while the variable changes under it, so the setting has to be
// looked up on each call and not remembered from construction.
TEST(RunTime, LoggingIsOnOnlyForExactlyOne) {
  WindowsRunTime rt;
  struct Case {
    const char* value;  // null: unset
    bool on;
  };
  // Starts with the accepted digit, so a check of the first character alone, or of a shortened
  // copy, would wrongly turn logging on.
  const std::string tooLong(300, '1');
  const Case cases[] = {{"1", true}, {"1 ", false}, {"true", false}, {"0", false},
                        {tooLong.c_str(), false}, {nullptr, false}};
  for (const Case& c : cases) {
    if (c.value)
      setenv("TESSALOGGING", c.value, 1);
    else
      unsetenv("TESSALOGGING");
    EXPECT_EQ(rt.isLoggingEnabled(), c.on) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("TESSALOGGING");

  std::ostringstream log;
  rt.logLine("lost");  // no stream: nothing happens
  rt.setLogStream(&log);
  rt.logLine("hello");
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(log.str().rfind("Thread:: ", 0), 0u);
  EXPECT_NE(log.str().find(" -> hello\n"), std::string::npos);
}

TEST(RunTime, OpensAndCreatesFilesAsAsked) {
  TempDir dir;
  writeFile(dir.file("there"), "abcdef");
  WindowsRunTime rt;
  EXPECT_EQ(rt.openForReading(FileSpecifier::forPath(dir.file("missing"))), -1);
  EXPECT_EQ(rt.createForWriting(FileSpecifier::forPath(dir.file("there"))), -1);
  EXPECT_EQ(rt.openForReading(FileSpecifier()), -1);  // kind 1, empty

  int32_t file = rt.openForReading(FileSpecifier::forPath(dir.file("there")));
  ASSERT_GE(file, 0);
  char buffer[4] = {};
  // Three bytes from offset 2 of "abcdef" give "cde"; the fourth byte of the buffer stays zero and
  // ends the string compared below.
  FileIOTicket* t = rt.read(buffer, 3, 2, file);
  EXPECT_TRUE(t->testWithoutLimit());
  EXPECT_EQ(t->state(), FileIOTicket::kComplete);
  EXPECT_EQ(std::string(buffer), "cde");
  rt.releaseTicket(t);

  // Asks for bytes 4 to 7 of a six-byte file. Two of them exist, but a partly filled read still
  // counts as failed.
  t = rt.read(buffer, 4, 4, file);  // past the end
  EXPECT_EQ(t->result(), FileIOTicket::kEndOfFile);
  EXPECT_EQ(t->state(), FileIOTicket::kFailed);
  EXPECT_FALSE(t->test(0));
  rt.releaseTicket(t);

  rt.closeFile(file);
  // A read on a closed file still returns a ticket, not null. The error is carried in that ticket,
  // and it is released like the others.
  t = rt.read(buffer, 1, 0, file);
  EXPECT_EQ(t->result(), FileIOTicket::kUnknownFile);
  EXPECT_EQ(t->state(), FileIOTicket::kFailed);
  EXPECT_EQ(t->buffer(), nullptr);
  rt.releaseTicket(t);
  rt.closeFile(12345);  // unknown numbers are ignored
}

TEST(RunTime, UnreleasedTicketsRaiseInsteadOfWaitingForever) {
  TempDir dir;
  WindowsRunTime rt;
  int32_t page = rt.createPageFile(FileSpecifier::forPath(dir.file("IMG.tmp")));
  ASSERT_GE(page, 0);
  char byte = 7;
  // The returned tickets are dropped on purpose: with none released, this loop uses up all
  // kTicketCount of them.
  for (int i = 0; i < WindowsRunTime::kTicketCount; ++i) ASSERT_NE(rt.write(&byte, 1, i, page), nullptr);
  EXPECT_EQ(thrownCode<SystemException>([&] { rt.write(&byte, 1, 0, page); }), 3);
}

// One thread takes the locks in orders that would hang with real ones: reading while it holds
// writing, the mutex twice in a row, and a wait before any signal. Callers therefore get no mutual
// exclusion from these objects.
TEST(RunTime, LocksAndEventsNeverBlock) {
  WindowsRunTime rt;
  std::unique_ptr<ReadManyWriteOneLock> rw(rt.createReadWriteLock());
  std::unique_ptr<MutexLock> mutex(rt.createMutexLock());
  std::unique_ptr<Event> event(rt.createEvent());
  EXPECT_TRUE(rw->lockForWriting());
  EXPECT_TRUE(rw->lockForReading());  // would deadlock if it locked
  rw->unlockForReading();
  rw->unlockForWriting();
  mutex->lock();
  mutex->lock();
  mutex->unlock();
  EXPECT_TRUE(event->wait());
  EXPECT_TRUE(event->signal());
  event->reset();
  EXPECT_DOUBLE_EQ(rt.hypot(3, 4), 5);
  int64_t total = 0, available = 0;
  EXPECT_TRUE(rt.memoryStatus(total, available));
  EXPECT_GT(total, 0);
}

TEST(PageFile, IsPrivateAndNeverFollowsAPreparedName) {
  TempDir dir;
  // Someone prepared the name as a link to a file of theirs.
  writeFile(dir.file("victim"), "keep");
  // A plain open of IMG.tmp would go through this link and put the page data into victim.
  ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("IMG.tmp").c_str()), 0);
  {
    WindowsRunTime rt;
    WindowsTempPagingSystem volume(rt, FileSpecifier::forPath(dir.file("IMG.tmp")));
    int64_t handle = volume.allocate(16);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(volume.write(handle, "0123456789abcdef", 16));
    char back[17] = {};
    ASSERT_TRUE(volume.read(handle, back, 16));
    EXPECT_EQ(std::string(back), "0123456789abcdef");
    // Nothing new is visible in the directory while the file is open.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path().empty() ? 0 : 1;
    // The two entries are victim and the link IMG.tmp; the open page file adds no third name.
    EXPECT_EQ(entries, 2);
  }
  // Read after the inner block has ended, so that closing the volume is covered as well as writing
  // to it.
  std::ifstream victim(dir.file("victim"));
  std::string content;
  victim >> content;
  EXPECT_EQ(content, "keep");
}

// The two failures differ in code and text: an empty name gives code 0 and a message without a
// path, while a missing parent directory gives its own code and a message that includes the path
// and ends in a newline.
TEST(PageFile, CreationFailuresNameTheirReason) {
  TempDir dir;
  WindowsRunTime rt;
  std::string message;
  EXPECT_EQ(thrownCode<TemporaryFilePagingSystemException>(
                [&] { WindowsTempPagingSystem v(rt, FileSpecifier(StringBuffer(), 0)); }, &message),
            0);
  EXPECT_EQ(message, "Unable to create file.");
  const std::string missing = dir.file("no/such/IMG.tmp");
  EXPECT_EQ(thrownCode<TemporaryFilePagingSystemException>(
                [&] { WindowsTempPagingSystem v(rt, FileSpecifier::forPath(missing)); }, &message),
            kPageFilePathNotFound);
  EXPECT_EQ(message, "Unable to create file: " + missing + "\n");
}

TEST(PageFile, LimitsAreCappedAndPlacementFailsWhenFull) {
  TempDir dir;
  WindowsRunTime rt;
  WindowsTempPagingSystem volume(rt, FileSpecifier::forPath(dir.file("IMG.tmp")));
  EXPECT_GT(volume.pageFileLimit(0), 0);
  EXPECT_TRUE(volume.setPageFileLimit(0, 100));
  // Both refused calls must leave the limit of 100 in place, because the allocations below depend
  // on it: 60 fits, but 60 + 60 = 120 does not.
  EXPECT_FALSE(volume.setPageFileLimit(0, 0));
  EXPECT_FALSE(volume.setPageFileLimit(1, 100));
  int64_t a = volume.allocate(60);
  EXPECT_GE(a, 0);
  EXPECT_EQ(volume.allocate(60), -1);  // no room and no provider
  volume.release(a);
  EXPECT_GE(volume.allocate(60), 0);  // the freed place is reused
}

// A request of zero or less means automatic, which is 640 units (640 x 16 KiB = 10 MiB) when
// memory is plentiful. Explicit requests are rounded up to whole units and never end below two.
TEST(MemoryBudget, LimitRuleInSixteenKilobyteUnits) {
  const int64_t GiB = int64_t(1) << 30;
  struct Case {
    int64_t requestKiB, totalKiB, availableKiB;
    int64_t units;
  };
  // The shifts turn bytes into KiB. In the last row 2 GiB is asked of a 1 GiB machine, so the 512
  // MiB available decide: 524288 / 16 = 32768 units.
  const Case cases[] = {
      {0, 4 * GiB >> 10, 2 * GiB >> 10, 640},     // automatic, 2 GiB available: 10 MiB
      {0, 64 << 10, 40000 >> 10, 2},              // automatic on a tiny machine
      {-3, 1 << 20, 4 << 20 >> 2, 640},
      {20, 1 << 20, 1 << 19, 2},                   // below 24 KiB
      {100, 1 << 20, 1 << 19, 7},                  // (100 + 15) / 16
      {int64_t(2) << 20, 1 << 20, 1 << 19, 32768}, // past physical: the available memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requestKiB);
    EXPECT_EQ(WindowsJobManager::unitsFor(c.requestKiB, c.totalKiB, c.availableKiB, c.availableKiB * 1024),
              c.units);
  }
}

TEST(MemoryBudget, HalvesRequestsOnceTheLimitIsReached) {
  WindowsRunTime rt;
  WindowsJobManager budget(rt);
  budget.setMemoryLimit(16);
  // 16 KiB would be a single unit; the limit is raised to the minimum of two, 32 KiB.
  EXPECT_EQ(budget.memoryLimit(), 32);
  const int32_t block = 16 * 1024;
  // The limit is compared with what is already in use, not with the total after the grant. Nothing
  // is in use yet, so four units are given although the limit is two; the next request finds four
  // in use and is halved to two.
  MemoryGrant first = budget.grant(4, block);
  EXPECT_EQ(first.blocks, 4);  // under the limit: granted whole
  MemoryGrant second = budget.grant(4, block);
  EXPECT_EQ(second.blocks, 2);
  EXPECT_EQ(budget.unitsInUse(), 6);
  EXPECT_EQ(budget.grant(1, 1000).blocks, 0);  // not a multiple of 16 KiB
  budget.release(first);
  budget.release(second);
  // Reaching zero also shows that the refused request for 1000 bytes was not charged.
  EXPECT_EQ(budget.unitsInUse(), 0);
}

TEST(PageHeap, SizesFromTheMachinesMemory) {
  // KiB figures: 8 GiB total, 4 GiB available.
  const int64_t total = 8 << 20, available = 4 << 20;
  // Element sizes are in KiB too. 100 x 64 KiB is far below 3 GiB, so the wanted count stands; the
  // capped cases below come to 3 GiB / 64 KiB = 49152 and 2 GiB / 64 KiB = 32768 elements.
  EXPECT_EQ(WinHeap::elementsFor(64, 100, total, available), 100);
  // Wanted past 0.75 x available: min(0.75 available, 0.8 total) = 3 GiB.
  EXPECT_EQ(WinHeap::elementsFor(64, int64_t(1) << 40, total, available), (3 << 20) / 64);
  // No wanted count: min(0.3 total, 0.5 available) = 2 GiB.
  EXPECT_EQ(WinHeap::elementsFor(64, 0, total, available), (2 << 20) / 64);
  WindowsRunTime rt;
  std::unique_ptr<Heap> heap(rt.createHeap(64, 16));
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->elementCount(), 16);
  EXPECT_NE(heap->base(), nullptr);
}

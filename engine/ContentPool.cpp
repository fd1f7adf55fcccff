// The search's worker pool over OrderedPool.
#include "engine/ContentPool.h"

#include <algorithm>

namespace tessaly::engine {

ContentPool::ContentPool(SearchContext& context, unsigned workers)
    : main_(context), missing_(CurrentMissingConverters()) {
  std::vector<SearchContext*> states;
  for (unsigned i = 0; i < std::max(1u, workers); ++i) {
    workers_.push_back(std::make_unique<SearchContext>(
        SearchContext{context.criteria, context.store, context.host, context.stopRequested, context.dispatchArchive}));
    workers_.back()->matcher = context.matcher;
    workers_.back()->textCache = context.textCache;
    states.push_back(workers_.back().get());
  }
  pool_ = std::make_unique<OrderedPool<SearchContext, TestOutput>>(
      states, nullptr, kQueuePerWorker * states.size(), [this](TestOutput& out) { Commit(out); });
  main_.pool = this;
}

ContentPool::~ContentPool() {
  if (main_.Stopped()) pool_->Stop();
  else Flush();
  pool_.reset();  // waits and joins
  main_.pool = nullptr;
}

// Called for one output at a time, in walk order, on whichever thread
// finished the oldest outstanding test.
void ContentPool::Commit(TestOutput& out) {
  if (main_.Stopped()) return;
  for (const ItemData& row : out.rows) main_.CommitHit(row);
  for (UnreadableEntry& entry : out.unreadable) main_.unreadable.Add(std::move(entry.path), entry.cause);
  missing_.Merge(out.missing);
}

void ContentPool::Run(SearchTest test, std::uint64_t bytes) {
  if (main_.Stopped()) {
    batch_.clear();
    pool_->Stop();
    return;
  }
  if (bytes > kBatchBytes) {
    Flush();
    std::vector<SearchTest> one;
    one.push_back(std::move(test));
    Submit(std::move(one));
    return;
  }
  batch_.push_back(std::move(test));
  batchBytes_ += bytes;
  if (batch_.size() >= kBatchTests || batchBytes_ >= kBatchBytes) Flush();
}

void ContentPool::Flush() {
  if (batch_.empty()) return;
  std::vector<SearchTest> tests;
  tests.swap(batch_);
  batchBytes_ = 0;
  Submit(std::move(tests));
}

void ContentPool::Submit(std::vector<SearchTest> tests) {
  pool_->Submit([tests = std::move(tests)](SearchContext& worker) {
    TestOutput out;
    const BindMissingConverters bind(out.missing);
    worker.output = &out;
    for (const SearchTest& test : tests) {
      // A test still queued when the stop came is not started at all.
      if (worker.Stopped()) break;
      try {
        test(worker);
      } catch (...) {
        // A test that fails with an error adds what it found before.
      }
    }
    worker.output = nullptr;
    return out;
  });
}

void ContentPool::AddRow(const ItemData& row) {
  Flush();
  TestOutput out;
  out.rows.push_back(row);
  pool_->Add(std::move(out));
}

void ContentPool::AddUnreadable(const std::string& path, UnreadableCause cause) {
  Flush();
  TestOutput out;
  out.unreadable.push_back(UnreadableEntry{path, cause});
  pool_->Add(std::move(out));
}

void ContentPool::Drain() {
  Flush();
  pool_->Drain();
}

void ContentPool::Stop() {
  batch_.clear();
  pool_->Stop();
}

}  // namespace tessaly::engine

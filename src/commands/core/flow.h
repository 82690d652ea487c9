#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <utility>

#include "commands/core/app_state.h"
#include "commands/core/reporter.h"
#include "commands/core/window_services.h"

namespace aviedit {

// The file work of a command, ready to run on a worker thread once its dialogs are done.
// It owns what it works on (the inputs its flow opened and checked), so it can be moved but
// not copied, and it runs once.
class Work {
 public:
  template <typename Function>
  requires(!std::same_as<std::remove_cvref_t<Function>, Work> &&
           std::invocable<Function&, Reporter&>)
      Work(Function function)  // NOLINT(google-explicit-constructor): a lambda is a Work
      : run_(std::make_unique<Model<Function>>(std::move(function))) {}

  void operator()(Reporter& reporter) { run_->Run(reporter); }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void Run(Reporter& reporter) = 0;
  };
  template <typename Function>
  struct Model final : Concept {
    explicit Model(Function f) : function(std::move(f)) {}
    void Run(Reporter& reporter) override { function(reporter); }
    Function function;
  };

  std::unique_ptr<Concept> run_;
};

// A command's dialog flow: asks on the window's thread, then gives the work to run, or
// nothing when it ended in the dialogs (a message shown, a dialog cancelled). Every menu
// command and button of the window is one.
using Flow = std::optional<Work> (*)(WindowServices& services, AppState& state);

}  // namespace aviedit

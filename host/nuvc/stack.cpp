#include "nuvc/stack.h"

#include <llvm/Support/Signals.h>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace nuvc {
namespace {

// Reserved, not used: only the pages the compile touches cost memory.
constexpr std::size_t deep_stack = std::size_t{512} << 20;
// Below the stack, so that no frame of the compiler's jumps past it.
constexpr std::size_t guard = std::size_t{1} << 20;

std::uintptr_t stack_top = 0;     // where the compiling thread's stack starts
std::uintptr_t stack_bottom = 0;  // its lowest address
std::size_t parser_share = 0;

// What the signal handler needs, made before it can run.
std::string overflow_record;
std::vector<std::string> overflow_files;

// The handler's own stack, where the faulting thread has none left.
alignas(16) char handler_stack[256 << 10];
struct sigaction previous_action;
stack_t previous_stack;

void write_all(const char* text, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(2, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

[[noreturn]] void remove_and_leave() {
    for (const auto& file : overflow_files) ::unlink(file.c_str());
    llvm::sys::RunInterruptHandlers();
    ::_exit(1);
}

void on_fault(int sig, siginfo_t* info, void*) {
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (stack_bottom && address < stack_top && address + guard + (std::size_t{64} << 10) >= stack_bottom) {
        write_all(overflow_record.data(), overflow_record.size());
        remove_and_leave();
    }
    // Any other fault is a crash of its own: whatever handled it before.
    ::sigaction(sig, &previous_action, nullptr);
}

void watch_for_overflow() {
    stack_t alternate{};
    alternate.ss_sp = handler_stack;
    alternate.ss_size = sizeof handler_stack;
    ::sigaltstack(&alternate, &previous_stack);
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &previous_action);
}

struct job {
    const std::function<int()>* compile;
    int status = 1;
};

void* run(void* arg) {
    auto* j = static_cast<job*>(arg);
    char here;
    stack_top = reinterpret_cast<std::uintptr_t>(&here);
    pthread_attr_t attr;
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
        ::pthread_attr_getstack(&attr, &low, &size);
        ::pthread_attr_destroy(&attr);
    }
    stack_bottom = reinterpret_cast<std::uintptr_t>(low);
    parser_share = (stack_top - stack_bottom) / 4;
    watch_for_overflow();
    j->status = (*j->compile)();
    // The thread's own signal stack again (a sanitizer's frees its own at
    // the thread's end, never this one).
    ::sigaction(SIGSEGV, &previous_action, nullptr);
    ::sigaltstack(&previous_stack, nullptr);
    return nullptr;
}

}  // namespace

int run_on_deep_stack(const std::function<int()>& compile) {
    job j{&compile};
    // The compiling thread allocates from the first thread's heap, which
    // grows by large steps: a heap of its own would grow by each
    // allocation's pages, one system call each (thousands in a big unit),
    // while the first thread only waits.
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attr;
    pthread_t thread;
    bool made = ::pthread_attr_init(&attr) == 0 && ::pthread_attr_setstacksize(&attr, deep_stack) == 0 &&
                ::pthread_attr_setguardsize(&attr, guard) == 0 && ::pthread_create(&thread, &attr, run, &j) == 0;
    ::pthread_attr_destroy(&attr);
    if (!made) {
        // The first stack, as far as its limit goes.
        run(&j);
        return j.status;
    }
    ::pthread_join(thread, nullptr);
    return j.status;
}

bool parser_stack_spent() {
    char here;
    auto now = reinterpret_cast<std::uintptr_t>(&here);
    return parser_share && stack_top > now && stack_top - now > parser_share;
}

void on_stack_overflow(const std::string& record, const std::vector<std::string>& files) {
    overflow_record = record + "\n";
    overflow_files = files;
}

void leave_too_deep() { remove_and_leave(); }

}  // namespace nuvc

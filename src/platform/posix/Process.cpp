/*
 * Joins the arguments into one command text, and runs a function on a thread with a stack of the
 * requested size. The function, its argument and its result travel in one ThreadCall shared by
 * both threads.
 */
#include "platform/Process.h"

#include <pthread.h>

#include <cstring>

std::string ConsoleCommandText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        const char* argument = argv[i];
        bool hasBlank = std::strpbrk(argument, " \t") != nullptr;
        bool hasQuote = std::strchr(argument, '"') != nullptr;
        // Quotes restore the boundary the shell removed: the arguments x y and z become "x y" z.
        // An argument with a quote of its own goes in unchanged.
        if (hasBlank && !hasQuote)
            text += '"' + std::string(argument) + '"';
        else
            text += argument;
    }
    return text;
}

bool ConsoleArgumentsAreExact() { return true; }

namespace {

struct ThreadCall {
    int (*body)(void*);
    void* argument;
    int result;
};

void* ThreadMain(void* data) {
    auto* call = static_cast<ThreadCall*>(data);
    call->result = call->body(call->argument);
    return nullptr;
}

} // namespace

int RunOnLargeStack(size_t stackBytes, int (*body)(void*), void* argument) {
    ThreadCall call{body, argument, 0};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, ThreadMain, &call);
    pthread_attr_destroy(&attributes);
    if (failed)
        return body(argument); // no thread to be had: run on the main stack
    // The join must precede the return: the thread writes its result into this function's local
    // variable.
    pthread_join(thread, nullptr);
    return call.result;
}

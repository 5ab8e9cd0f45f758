/*
 * Keeps a context's exit callbacks as a linked stack: adding pushes at the head, running pops from
 * it, and destroying discards what a stopped run left behind. The list is freed only by the
 * destroy step, so running has to come first.
 */
#include "core/eval/ExitCallbacks.h"

#include "base/HostRequests.h"

#include <algorithm>

ExitCallbackList* NewExitCallbackList(ExitCallbackList* parent) {
    auto* list = new ExitCallbackList;
    list->parent = parent;
    return list;
}

bool AddExitCallback(ExitCallbackList* list, ExitCallback callback, void* datum,
                     ExitDiscard discard) {
    // Before the run starts a pair added twice is accepted twice and runs twice.
    if (list->running && std::find(list->ran.begin(), list->ran.end(),
                                   std::make_pair(callback, datum)) != list->ran.end())
        return false;
    list->head = new ExitCallbackEntry{list->head, callback, datum, discard};
    return true;
}

void RunExitCallbacks(ExitCallbackList* list, InterpContext* cx) {
    list->running = true;
    uint64_t breaks = BreaksTaken();
    while (ExitCallbackEntry* entry = list->head) {
        if (BreaksTaken() != breaks || QuitRequested())
            break;
        // Unlinked before the call, because the callback may itself push a new head.
        list->head = entry->next;
        ExitCallback callback = entry->callback;
        void* datum = entry->datum;
        delete entry;
        list->ran.emplace_back(callback, datum);
        callback(cx, datum);
    }
    list->running = false;
    list->ran.clear();
}

void DestroyExitCallbackList(ExitCallbackList* list) {
    while (ExitCallbackEntry* entry = list->head) {
        list->head = entry->next;
        if (entry->discard)
            entry->discard(entry->datum);
        delete entry;
    }
    delete list;
}

#include "core/eval/ExitCallbacks.h"

ExitCallbackList* NewExitCallbackList(ExitCallbackList* parent) {
    auto* list = new ExitCallbackList;
    list->parent = parent;
    return list;
}

void AddExitCallback(ExitCallbackList* list, ExitCallback callback, void* datum) {
    list->head = new ExitCallbackEntry{list->head, callback, datum};
}

void RunExitCallbacks(ExitCallbackList* list, InterpContext* cx) {
    while (ExitCallbackEntry* entry = list->head) {
        list->head = entry->next;
        ExitCallback callback = entry->callback;
        void* datum = entry->datum;
        delete entry;
        callback(cx, datum);
    }
}

void DestroyExitCallbackList(ExitCallbackList* list) {
    while (ExitCallbackEntry* entry = list->head) {
        list->head = entry->next;
        delete entry;
    }
    delete list;
}

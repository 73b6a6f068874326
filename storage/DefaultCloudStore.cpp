/*
 * Holds one process-wide cloud store pointer; setting it neither deletes nor takes ownership of
 * any store.
 */
#include "storage/DefaultCloudStore.h"

namespace {
CloudKeyValueStore* g_defaultCloudStore = nullptr;
}

CloudKeyValueStore* DefaultCloudStore() {
    return g_defaultCloudStore;
}

void SetDefaultCloudStore(CloudKeyValueStore* store) {
    g_defaultCloudStore = store;
}

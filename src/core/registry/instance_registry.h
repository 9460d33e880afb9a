// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

// Controllers registered by type and built on their first lookup. A controller with an
// `onInit()` member gets it called right after construction. Used on the GUI thread only.
class InstanceRegistry {
public:
    template <typename T> static void lazyPut(std::function<std::unique_ptr<T>()> factory)
    {
        auto &entry = entries()[std::type_index(typeid(T))];
        entry.instance.reset();
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            std::shared_ptr<T> created = factory();
            if constexpr (requires(T & t) { t.onInit(); })
                created->onInit();
            return created;
        };
    }

    template <typename T> static T &find()
    {
        auto it = entries().find(std::type_index(typeid(T)));
        if (it == entries().end())
            throw std::logic_error("controller looked up before it was registered");
        if (!it->second.instance)
            it->second.instance = it->second.factory();
        return *static_cast<T *>(it->second.instance.get());
    }

private:
    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
    };
    static std::map<std::type_index, Entry> &entries()
    {
        static std::map<std::type_index, Entry> map;
        return map;
    }
};

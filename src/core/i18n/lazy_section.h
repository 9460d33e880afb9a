// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>

// A section of a string tree, made on its first access and kept for the life of the tree.
// Sections are shared so that a text function taken out of a tree stays callable after
// the tree itself is gone.
template <class Section> class LazySection {
public:
    using Factory = std::shared_ptr<const Section> (*)();

    explicit LazySection(Factory factory)
        : m_factory(factory)
    {
    }

    const Section &get() const { return *shared(); }

    const std::shared_ptr<const Section> &shared() const
    {
        std::call_once(m_once, [this] { m_value = m_factory(); });
        return m_value;
    }

private:
    Factory m_factory;
    mutable std::once_flag m_once;
    mutable std::shared_ptr<const Section> m_value;
};

template <class Implementation, class Section> std::shared_ptr<const Section> makeSection()
{
    return std::make_shared<const Implementation>();
}

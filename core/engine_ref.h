#pragma once

#include <utility>

// RAII for the database engine's reference-counted interfaces, shared by the
// updater's executor and the tests' raw clients, which talk to the engine
// without platform/data. Templates over the interface types, so that the
// engine's headers stay out of this one.
namespace core {

// One reference of an engine object (metadata, builder, provider, statement,
// result set), released when the holder goes.
template <class T>
class EngineRef
{
public:
    explicit EngineRef(T *object = nullptr) noexcept
        : m_object(object)
    {}
    ~EngineRef() { reset(); }
    EngineRef(EngineRef &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {}
    EngineRef &operator=(EngineRef &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    EngineRef(const EngineRef &) = delete;
    EngineRef &operator=(const EngineRef &) = delete;

    [[nodiscard]] T *get() const noexcept { return m_object; }
    T *operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    void reset(T *object = nullptr) noexcept
    {
        if (m_object)
            m_object->release();
        m_object = object;
    }

private:
    T *m_object;
};

// Detaches an attachment; when the engine refuses (the connection is gone),
// only our reference is released. Never throws: destructors call it.
template <class Attachment, class StatusWrapper>
void detachOrRelease(Attachment *attachment, StatusWrapper &status) noexcept
{
    if (!attachment)
        return;
    try {
        attachment->detach(&status);
    } catch (...) {
        attachment->release();
    }
}

} // namespace core

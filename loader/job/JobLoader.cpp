/*
 * Holds the job's loader pointer in a slot guarded by a mutex and shared by every copy, so the job
 * object and its worker state always see one loader. Take empties the slot, so only one side ever
 * gets the pointer to release it. Interrupt reaches the port under the same lock, so the loader
 * cannot be taken away in the middle of the call.
 */
#include "kestrant/JobLoader.h"

JobLoader::JobLoader() : m_Slot(std::make_shared<Slot>()) {}

// A copy shares the slot rather than the pointer value, so a later assignment or Take through
// either copy is seen by both.
JobLoader::JobLoader(const JobLoader &other) : m_Slot(other.m_Slot) {}

JobLoader &JobLoader::operator=(LoaderBase *loader) {
    std::lock_guard<std::mutex> guard(m_Slot->mutex);
    m_Slot->loader = loader;
    return *this;
}

JobLoader::operator LoaderBase *() const { return Get(); }

LoaderBase *JobLoader::operator->() const { return Get(); }

LoaderBase *JobLoader::Get() const {
    std::lock_guard<std::mutex> guard(m_Slot->mutex);
    return m_Slot->loader;
}

LoaderBase *JobLoader::Take() {
    std::lock_guard<std::mutex> guard(m_Slot->mutex);
    LoaderBase *loader = m_Slot->loader;
    m_Slot->loader = nullptr;
    return loader;
}

void JobLoader::Interrupt() {
    std::lock_guard<std::mutex> guard(m_Slot->mutex);
    if (m_Slot->loader) {
        m_Slot->loader->InterruptPort();
    }
}

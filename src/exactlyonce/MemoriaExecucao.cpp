/*
 * Instances nest as a stack: each becomes current while alive and restores the previous one on
 * destruction.
 */
#include "exactlyonce/MemoriaExecucao.h"

namespace {

MemoriaExecucao *actual = nullptr;

} // namespace

MemoriaExecucao::MemoriaExecucao() : anterior_(actual)
{
    actual = this;
}

MemoriaExecucao::~MemoriaExecucao()
{
    actual = anterior_;
}

MemoriaExecucao *MemoriaExecucao::Actual()
{
    return actual;
}

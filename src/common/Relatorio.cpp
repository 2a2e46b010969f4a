#include "common/Relatorio.h"

#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"

namespace {

RetemRelatorio *&Retencao()
{
    static RetemRelatorio *actual = nullptr;
    return actual;
}

} // namespace

void EscreveRelatorio(const QString &texto)
{
    if (RetemRelatorio *r = Retencao()) {
        r->linhas_ << texto;
        return;
    }
    JanelaConversor &j = frmConversor();
    j.AntepoeLinhaRelatorio(texto);
    EscreveFicheiroRelatorio(texto);
    j.ProcessaEventos();
}

void MostraEstado(const QString &texto)
{
    JanelaConversor &j = frmConversor();
    j.DefineEstado(QString());
    j.DefineEstado(QStringLiteral("\r\n") + texto);
    j.ProcessaEventos();
}

RetemRelatorio::RetemRelatorio() : anterior_(Retencao())
{
    Retencao() = this;
}

RetemRelatorio::~RetemRelatorio()
{
    try {
        Liberta();
    } catch (...) {
    }
}

void RetemRelatorio::Liberta()
{
    if (!activa_)
        return;
    activa_ = false;
    Retencao() = anterior_;
    for (const QString &l : std::as_const(linhas_))
        EscreveRelatorio(l);
    linhas_.clear();
}

void RetemRelatorio::Descarta()
{
    linhas_.clear();
    Liberta();
}

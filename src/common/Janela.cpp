#include "common/Janela.h"

#include "db/EsperaBloqueio.h"

#include <QDir>

#include <stdexcept>

namespace {

JanelaConversor *janelaActual = nullptr;

// A statement that waits for a locked database: the status line says which
// one and for how long, and the window keeps painting meanwhile.
void MostraEsperaBloqueio(const EsperaBloqueio &espera)
{
    if (!janelaActual)
        return;
    // A database of SQL Server has no file to name.
    const QString base = espera.ficheiro.isEmpty()
                             ? QStringLiteral("\"%1\"").arg(espera.baseDados)
                             : QStringLiteral("\"%1\" (ficheiro \"%2\")")
                                   .arg(espera.baseDados, QDir::toNativeSeparators(espera.ficheiro));
    janelaActual->MostraEspera(QStringLiteral("A aguardar a base de dados %1, bloqueada por outra ligação: %2 s de %3 s")
                                   .arg(base)
                                   .arg(espera.decorridos / 1000)
                                   .arg((espera.limite + 999) / 1000));
    janelaActual->ProcessaEventos();
}

} // namespace

JanelaConversor &frmConversor()
{
    if (!janelaActual)
        throw std::logic_error("frmConversor: nenhuma janela definida");
    return *janelaActual;
}

bool JanelaDefinida(const JanelaConversor *janela)
{
    return janela && janela == janelaActual;
}

void DefineJanela(JanelaConversor *janela)
{
    janelaActual = janela;
    DefineAvisoEsperaBloqueio(janela ? AvisoEsperaBloqueio(MostraEsperaBloqueio) : AvisoEsperaBloqueio());
}

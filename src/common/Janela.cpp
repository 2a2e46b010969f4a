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
    janelaActual->MostraEspera(QStringLiteral("A aguardar a base de dados \"%1\" (ficheiro \"%2\"), bloqueada por outra "
                                              "ligação: %3 s de %4 s")
                                   .arg(espera.baseDados, QDir::toNativeSeparators(espera.ficheiro))
                                   .arg(espera.decorridos / 1000)
                                   .arg((espera.limite + 999) / 1000));
    janelaActual->ProcessaEventos();
}

} // namespace

JanelaConversor &frmConversor()
{
    if (!janelaActual)
        throw std::logic_error("frmConversor: no window set");
    return *janelaActual;
}

void DefineJanela(JanelaConversor *janela)
{
    janelaActual = janela;
    DefineAvisoEsperaBloqueio(janela ? AvisoEsperaBloqueio(MostraEsperaBloqueio) : AvisoEsperaBloqueio());
}

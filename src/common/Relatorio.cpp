#include "common/Relatorio.h"

#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"

void EscreveRelatorio(const QString &texto)
{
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

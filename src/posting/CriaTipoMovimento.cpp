#include "posting/CriaTipoMovimento.h"

#include "common/AcessoDados.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QDateTime>

void CriaTipoMovimento(Ligacao &ligacao, const QString &chave, const QString &codigo,
                       const QString &descricao, const QString &modulo, const QString &afectaStk,
                       const QString &afectaCli, const QString &afectaFor, const QString &afectaBan,
                       const QString &afectaCaixa, int16_t afectaIva)
{
    Registos r;
    r.Abre(ligacao, QStringLiteral("Select * from TabTipoMov where Codigo = ?"), Registos::Modo::Actualizacao,
           {QVariant(codigo)});
    if (r.Fim()) {
        r.AdicionaNovo();
        r.DefineValor(QStringLiteral("Codigo"), codigo);
        r.DefineValor(QStringLiteral("Descricao"), descricao);
        r.DefineValor(QStringLiteral("UltNumero"), QStringLiteral("00000000"));
        r.DefineValor(QStringLiteral("Modulo"), modulo);
        r.DefineValor(QStringLiteral("AfectaStk"), afectaStk);
        r.DefineValor(QStringLiteral("AfectaCli"), afectaCli);
        r.DefineValor(QStringLiteral("AfectaFor"), afectaFor);
        r.DefineValor(QStringLiteral("AfectaBan"), afectaBan);
        r.DefineValor(QStringLiteral("AfectaCaixa"), afectaCaixa);
        // Bank types never affect VAT.
        r.DefineValor(QStringLiteral("AfectaIva"), modulo == QLatin1String("BA") ? 0 : afectaIva);
        r.DefineValor(QStringLiteral("Proforma"), 0);
        r.DefineValor(QStringLiteral("GuiaTransp"), 0);
        r.DefineValor(QStringLiteral("ImpDoc"), QStringLiteral("00"));
        r.DefineValor(QStringLiteral("AbreCaixa"), 0);
        r.DefineValor(QStringLiteral("Vias"), 1);
        r.DefineValor(QStringLiteral("PermiteLancarStkZero"), 0);
        r.DefineValor(QStringLiteral("EfectuaReconciliacao"), 0);
        r.DefineValor(QStringLiteral("Situacao"), QStringLiteral("B"));
        r.DefineValor(QStringLiteral("Observa"), chave);
        r.DefineValor(QStringLiteral("CopiaDocumentoOriginal"), 1);
        r.DefineValor(QStringLiteral("ControloHash"), 0);
        r.DefineValor(QStringLiteral("TipoMovClassifica"), QString());
        r.DefineValor(QStringLiteral("Utilizador"), QStringLiteral("00"));
        r.DefineValor(QStringLiteral("DataSys"), DataHoraActual(ligacao));
        r.Actualiza();
    }
    r.Fecha();
}

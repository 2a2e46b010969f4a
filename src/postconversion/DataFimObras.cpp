// Command1 ("Nao Usar", hidden): every work ends on its start date, except
// the works named by a converted row of the source works file that is not of
// status 9, which are left open.
#include "postconversion/ComandosPosConversao.h"

#include "common/Janela.h"
#include "common/RelatorioComando.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "postconversion/PosConversao.h"

#include <QHash>

#include <exception>
#include <optional>

namespace {

// A staging value as the text the works' keys are made of.
QString TextoChave(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Montante::DeVariant(v).ParaTexto();
    default:
        return v.toString();
    }
}

// A work's key as the target compares text: case and trailing blanks aside.
QString ChaveObra(const QString &obra, const QString &cliente)
{
    const auto normaliza = [](const QString &t) {
        qsizetype n = t.size();
        while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
            --n;
        return t.left(n).toCaseFolded();
    };
    return normaliza(obra) + QLatin1Char('\0') + normaliza(cliente);
}

// The first work (by NumRegisto) of each key, read once: a look-up per staging
// row would read the whole of Obras each time. The run changes no key.
QHash<QString, QVariant> LeObras(Ligacao &destino)
{
    QHash<QString, QVariant> obras;
    Registos o;
    o.Abre(destino, QStringLiteral("Select NumRegisto, NumObra, Cliente from Obras order by NumRegisto"));
    for (; !o.Fim(); o.MoveSeguinte()) {
        // A Null key is never equal to a work's.
        if (o.Valor(1).isNull() || o.Valor(2).isNull())
            continue;
        const QString chave = ChaveObra(o.Valor(1).toString(), o.Valor(2).toString());
        if (!obras.contains(chave))
            obras.insert(chave, o.Valor(0));
    }
    return obras;
}

} // namespace

void AcertaDataFimObras()
{
    const QString comando = QStringLiteral("Passo 5, Acertar Datas de Fim das Obras");
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    Ligacao staging, destino;
    if (!AbreStaging(staging, 120, 10, true))
        return;
    if (!AbreDestino(destino, 120, 60)) {
        staging.Fecha();
        return;
    }
    try {
        if (!ExigeLinhasConcluidas(destino, comando, QStringLiteral("DATAFIMOBRAS"))) {
            staging.Fecha();
            destino.Fecha();
            return;
        }
        destino.Executa(QStringLiteral("Update Obras set datafim=dataInicio"));
        const Dialecto &d = staging.dialecto();
        Registos r;
        r.Abre(staging, QStringLiteral("Select Num1, Codi from ZdPr11 where CONVERTIDO='S' and Status<>9 order by ")
                            + d.Concatena({QStringLiteral("substring(Data,7,4)"), QStringLiteral("substring(Data,4,2)"),
                                           QStringLiteral("substring(Data,1,2)")})
                            + QStringLiteral(", Num1, NumRegisto"));
        std::optional<QHash<QString, QVariant>> obras;
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString obra = QStringLiteral("00") + TextoChave(r.Valor(0));
            const QString cliente = QStringLiteral("00000") + TextoChave(r.Valor(1));
            if (!obras)
                obras = LeObras(destino);
            const QVariant numRegisto = obras->value(ChaveObra(obra, cliente));
            if (numRegisto.isNull()) {
                j.Mensagem(QStringLiteral("Obra Não Encontrada"));
                continue;
            }
            destino.Executa(QStringLiteral("Update Obras set datafim='' where NumRegisto=?"), {numRegisto});
        }
        r.Fecha();
        staging.Fecha();
        destino.Fecha();
    } catch (const std::exception &e) {
        // What ran before the error stays.
        staging.Fecha();
        destino.Fecha();
        TerminaComErro(e);
    }
}

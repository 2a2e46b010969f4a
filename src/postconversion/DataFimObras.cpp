// Command1 ("Nao Usar", hidden): every work ends on its start date, except
// the works named by a converted row of the source works file that is not of
// status 9, which are left open.
#include "postconversion/ComandosPosConversao.h"

#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "postconversion/PosConversao.h"

#include <exception>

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

} // namespace

void AcertaDataFimObras()
{
    JanelaConversor &j = frmConversor();
    Ligacao staging, destino;
    if (!AbreStaging(staging, 120, 10, true))
        return;
    if (!AbreDestino(destino, 120, 60)) {
        staging.Fecha();
        return;
    }
    try {
        destino.Executa(QStringLiteral("Update Obras set datafim=dataInicio"));
        const Dialecto &d = staging.dialecto();
        Registos r;
        r.Abre(staging, QStringLiteral("Select Num1, Codi from ZdPr11") + d.NoLock()
                            + QStringLiteral(" where CONVERTIDO='S' and Status<>9 order by ")
                            + d.Concatena({QStringLiteral("substring(Data,7,4)"), QStringLiteral("substring(Data,4,2)"),
                                           QStringLiteral("substring(Data,1,2)")})
                            + QStringLiteral(", Num1"));
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString obra = QStringLiteral("00") + TextoChave(r.Valor(0));
            const QString cliente = QStringLiteral("00000") + TextoChave(r.Valor(1));
            QVariant numRegisto;
            {
                Registos o;
                o.Abre(destino, QStringLiteral("Select NumRegisto from Obras where NumObra=? and Cliente=? "
                                               "order by NumRegisto"),
                       Registos::Modo::Leitura, {obra, cliente});
                if (!o.Fim())
                    numRegisto = o.Valor(0);
            }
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
        j.Mensagem(TextoErro(e), JanelaConversor::Icone::Erro);
    }
}

#include "allocations/ComandosAtribuicoes.h"

#include "allocations/Atribuicoes.h"
#include "common/RelatorioComando.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/RegistosConvertidos.h"

namespace {

using Terceiros = JanelaConversor::Terceiros;

// A client document: its key of type, number and year, and its client, so
// that another client's document with the same key is never touched.
struct ChaveDocumento {
    QVariant tipo, numero, ano, cliente;
};

// Select Top 1 ... Limit 1: the first client document with the key.
QString ConsultaDocumento(const Dialecto &d)
{
    return QStringLiteral("Select ") + d.Top(1)
           + QStringLiteral("NumRegisto,SaldoDoc,TotalDoc from MovCliente where Tipo=? and Numero=? and Ano=? "
                            "and Codigo=? order by NumRegisto")
           + d.Limite(1);
}

// Gives back to the other document the amount of each allocation that names
// the document on one side, and deletes the allocation; each one a unit.
void DevolveLado(Ligacao &ligacao, const ChaveDocumento &doc, QChar lado, QChar outro)
{
    const QString consulta = QStringLiteral("Select NumRegisto,Avalor,Tipo%2,Num%2,Ano%2 from Atribui where CliFor='C' "
                                            "and Tipo%1=? and Num%1=? and Ano%1=? and Terceiro=? order by NumRegisto")
                                 .arg(lado)
                                 .arg(outro);
    const QString tipo = QStringLiteral("Tipo") + outro;
    const QString num = QStringLiteral("Num") + outro;
    const QString ano = QStringLiteral("Ano") + outro;

    Registos a;
    a.Abre(ligacao, consulta, Registos::Modo::Leitura, {doc.tipo, doc.numero, doc.ano, doc.cliente});
    while (!a.Fim()) {
        const QVariant avalor = a.Valor(QStringLiteral("Avalor"));
        const Montante valor = Montante::DeVariant(avalor);
        if (!avalor.isNull() && !valor.EhZero()) {
            UnidadeConversao unidade(ligacao);
            Registos outroDoc;
            outroDoc.Abre(ligacao, ConsultaDocumento(ligacao.dialecto()), Registos::Modo::Leitura,
                          {a.Valor(tipo), a.Valor(num), a.Valor(ano), doc.cliente});
            if (!outroDoc.Fim()) {
                const QVariant saldo = outroDoc.Valor(QStringLiteral("SaldoDoc"));
                const QVariant total = outroDoc.Valor(QStringLiteral("TotalDoc"));
                const QVariant numRegisto = outroDoc.Valor(QStringLiteral("NumRegisto"));
                outroDoc.Fecha();
                // A Null balance stays Null; the amount given back never takes it past the total.
                if (!saldo.isNull()) {
                    Montante novo = Montante::DeVariant(saldo) + valor;
                    if (!total.isNull() && novo > Montante::DeVariant(total))
                        novo = Montante::DeVariant(total);
                    ligacao.Executa(QStringLiteral("Update MovCliente set SaldoDoc=? where NumRegisto=?"),
                                    {novo.ParaVariant(), numRegisto});
                }
            }
            outroDoc.Fecha();
            ligacao.Executa(QStringLiteral("Delete from Atribui where NumRegisto=?"),
                            {a.Valor(QStringLiteral("NumRegisto"))});
            unidade.Confirma();
        }
        a.MoveSeguinte();
    }
    a.Fecha();
}

} // namespace

void AnulaAtribuicoesDocCliente()
{
    const QString comando = QStringLiteral("Passo 6, Acertar");
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    const Terceiros lado = Terceiros::Clientes;
    const int linha = j.LinhaSeleccionadaAtribuicoes(lado);
    // With no row selected there is no document to undo.
    if (linha < 0 || linha >= j.NumeroLinhasAtribuicoes(lado))
        return;

    Ligacao ligacao;
    if (!AbreDestinoAtribuicoes(ligacao))
        return;
    try {
        if (!ExigeLinhasConcluidas(ligacao, comando, QStringLiteral("ACERTAR_C"))) {
            ligacao.Fecha();
            return;
        }
        // The year is the start of the document's date, "yyyy-mm-dd".
        const ChaveDocumento doc{j.TextoAtribuicoes(lado, linha, ColunaAtrib::Tipo),
                                 j.TextoAtribuicoes(lado, linha, ColunaAtrib::Numero),
                                 j.TextoAtribuicoes(lado, linha, ColunaAtrib::Data).left(4),
                                 j.TextoAtribuicoes(lado, linha, ColunaAtrib::Terceiro)};
        DevolveLado(ligacao, doc, QLatin1Char('0'), QLatin1Char('1'));
        DevolveLado(ligacao, doc, QLatin1Char('1'), QLatin1Char('0'));

        Registos proprio;
        proprio.Abre(ligacao, ConsultaDocumento(ligacao.dialecto()), Registos::Modo::Leitura,
                     {doc.tipo, doc.numero, doc.ano, doc.cliente});
        if (!proprio.Fim()) {
            const QVariant total = proprio.Valor(QStringLiteral("TotalDoc"));
            const QVariant numRegisto = proprio.Valor(QStringLiteral("NumRegisto"));
            proprio.Fecha();
            ligacao.Executa(QStringLiteral("Update MovCliente set SaldoDoc=TotalDoc where NumRegisto=?"), {numRegisto});
            j.DefineTextoAtribuicoes(lado, linha, ColunaAtrib::SaldoDoc,
                                     total.isNull() ? QString() : Montante::DeVariant(total).ParaTexto());
            j.DefineTextoAtribuicoes(lado, linha, ColunaAtrib::Atribuido, QStringLiteral("0"));
        }
        proprio.Fecha();
        ligacao.Fecha();
    } catch (const std::exception &e) {
        // What was given back and deleted before the error stays so, each allocation whole.
        ligacao.Fecha();
        TerminaComErro(e);
    }
}

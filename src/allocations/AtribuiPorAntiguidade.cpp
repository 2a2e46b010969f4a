#include "allocations/ComandosAtribuicoes.h"

#include "allocations/Atribuicoes.h"
#include "common/RelatorioComando.h"
#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "exactlyonce/TrabalhosForaConversao.h"

#include <QLocale>

#include <vector>

namespace {

using Terceiros = JanelaConversor::Terceiros;

// What differs between the clients' tab and the suppliers' tab.
struct Variante {
    Terceiros lado;
    QString tabela;       // the documents
    QString cliFor;       // of the blocking receipt lines and of the allocations written
    QString liquidam;     // condition on Afecta of the settling documents
    QString debitam;      // condition on Afecta of the charge documents
    QString recusa;
    QString semCodigo;     // what to type when the code box is empty
    QString comando;       // the tab, as the window names it
    TrabalhoFora trabalho; // as a delete of Passo 3 names it
};

const Variante &Clientes()
{
    static const Variante v{Terceiros::Clientes, QStringLiteral("MovCliente"), QStringLiteral("C"),
                            QStringLiteral("(Afecta='C+' or Afecta='D-')"), QStringLiteral("Afecta='D+'"),
                            QStringLiteral("Existem recibos pendentes para este cliente."),
                            QStringLiteral("Não indicou o cliente: escreva o código do cliente, tal como está na sua "
                                           "ficha (com os zeros à esquerda), e clique de novo em \"Efectuar Atribuições "
                                           "por antiguidade\"."),
                            QStringLiteral("Atribuições Indirectas (Clientes)"), TrabalhoFora::AtribuicoesClientes};
    return v;
}

const Variante &Fornecedores()
{
    static const Variante v{Terceiros::Fornecedores, QStringLiteral("MovFornece"), QStringLiteral("F"),
                            QStringLiteral("(Afecta='D+' or Afecta='C-')"), QStringLiteral("Afecta='C+'"),
                            QStringLiteral("Existem recibos pendentes para este Fornecedor."),
                            QStringLiteral("Não indicou o fornecedor: escreva o código do fornecedor, tal como está na "
                                           "sua ficha (com os zeros à esquerda), e clique de novo em \"Efectuar "
                                           "Atribuições por antiguidade\"."),
                            QStringLiteral("Atribuições Indirectas (Fornecedores)"), TrabalhoFora::AtribuicoesFornecedores};
    return v;
}

struct Documento {
    QVariant numRegisto, codigo, numero, tipo, ano, data;
    Montante saldo;
};

Documento LeDocumento(const Registos &r)
{
    return {r.Valor(QStringLiteral("NumRegisto")), r.Valor(QStringLiteral("Codigo")), r.Valor(QStringLiteral("Numero")),
            r.Valor(QStringLiteral("Tipo")),       r.Valor(QStringLiteral("Ano")),    r.Valor(QStringLiteral("Data")),
            Montante::DeVariant(r.Valor(QStringLiteral("SaldoDoc")))};
}

bool TemRecibosPendentes(Ligacao &ligacao, const Variante &v, const QString &codigo)
{
    Registos r;
    r.Abre(ligacao,
           QStringLiteral("Select Count(*) as MContagem from LinRec where Terceiro=? and CliFor=? and Processado<>'S'"),
           Registos::Modo::Leitura, {codigo, v.cliFor});
    return !r.Fim() && r.Valor(0).toLongLong() > 0;
}

// The party's open documents of one side, oldest first.
QString ConsultaDocumentos(const Variante &v, const QString &afecta)
{
    return QStringLiteral("Select NumRegisto,Codigo,Numero,Tipo,Ano,Data,SaldoDoc from ") + v.tabela
           + QStringLiteral(" where Codigo=? and SaldoDoc>0 and ") + afecta + QStringLiteral(" order by Data,NumRegisto");
}

// The amount in the user's regional currency format, two decimals, right-aligned in 20.
QString ValorRelatorio(Montante valor)
{
    const QLocale regiao;
    QString texto = regiao.toCurrencyString(Arredonda(valor, 2).ParaDouble(), regiao.currencySymbol(), 2);
    int16_t largura = 20;
    QString preenche = QStringLiteral(" ");
    return PreencheTexto(texto, largura, preenche, true);
}

QString LinhaRelatorio(const Documento &s, const Documento &c, Montante valor)
{
    return QStringLiteral("Documento ") + TextoCampo(s.tipo) + QStringLiteral(" - nº ") + TextoCampo(s.numero)
           + QStringLiteral(" - ") + TextoCampo(s.ano) + QStringLiteral("   ->   ") + TextoCampo(c.tipo)
           + QStringLiteral(" - nº ") + TextoCampo(c.numero) + QStringLiteral(" - ") + TextoCampo(c.ano)
           + QStringLiteral("  Valor de ") + ValorRelatorio(valor) + QStringLiteral("\r\n");
}

// One allocation: its Atribui row and the two balances, written whole or not at all.
void EscreveAtribuicao(Ligacao &ligacao, const Variante &v, const Documento &s, Montante saldoS, const Documento &c,
                       Montante valor)
{
    UnidadeConversao unidade(ligacao);
    ligacao.Executa(QStringLiteral("Insert into Atribui (Tipo0,Ano0,Num0,Data0,Tipo1,Ano1,Num1,Data1,Avalor,CliFor,"
                                   "Terceiro,Utilizador,DataSys,ConfPassa) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {s.tipo, s.ano, s.numero, s.data, c.tipo, c.ano, c.numero, c.data, valor.ParaVariant(), v.cliFor,
                     s.codigo, QStringLiteral("00"), DataHoraActual(ligacao), 5});
    const QString actualiza = QStringLiteral("Update ") + v.tabela + QStringLiteral(" set SaldoDoc=? where NumRegisto=?");
    ligacao.Executa(actualiza, {(saldoS - valor).ParaVariant(), s.numRegisto});
    ligacao.Executa(actualiza, {(c.saldo - valor).ParaVariant(), c.numRegisto});
    unidade.Confirma();
}

void AtribuiPorAntiguidade(const Variante &v)
{
    JanelaConversor &j = frmConversor();
    // The code exactly as typed, read once for the whole run.
    const QString codigo = j.CodigoAtribuicao(v.lado);
    // Nothing to run: said in its box alone, the tab's report kept.
    if (codigo.trimmed().isEmpty()) {
        j.MensagemFinal(v.semCodigo, JanelaConversor::Icone::Exclamacao);
        return;
    }
    const RelatorioComando relatorio(v.comando);
    j.LimpaRelatorioAtribuicao(v.lado);

    Ligacao ligacao;
    if (!AbreDestinoAtribuicoes(ligacao))
        return;
    bool espera = false;
    try {
        if (!ExigeLinhasConcluidas(ligacao, v.comando, ChaveTrabalho(v.trabalho))) {
            ligacao.Fecha();
            return;
        }
        if (TemRecibosPendentes(ligacao, v, codigo)) {
            ligacao.Fecha();
            TerminaAntesDoInicio(v.recusa, JanelaConversor::Icone::Exclamacao);
            return;
        }
        j.CursorEspera(true);
        espera = true;

        // The charge documents are read once: this run alone lowers their
        // balances, so the oldest one still open is the first of the list
        // with a balance left.
        std::vector<Documento> debitos;
        {
            Registos r;
            r.Abre(ligacao, ConsultaDocumentos(v, v.debitam), Registos::Modo::Leitura, {codigo});
            for (; !r.Fim(); r.MoveSeguinte())
                debitos.push_back(LeDocumento(r));
        }
        std::size_t proximo = 0;
        Registos liquidam;
        liquidam.Abre(ligacao, ConsultaDocumentos(v, v.liquidam), Registos::Modo::Leitura, {codigo});
        while (!liquidam.Fim()) {
            const Documento s = LeDocumento(liquidam);
            Montante resto = s.saldo;
            while (resto > Montante()) {
                while (proximo < debitos.size() && debitos[proximo].saldo <= Montante())
                    ++proximo;
                if (proximo == debitos.size())
                    break;
                Documento &c = debitos[proximo];
                const Montante valor = c.saldo <= resto ? c.saldo : resto;
                EscreveAtribuicao(ligacao, v, s, resto, c, valor);
                resto -= valor;
                c.saldo -= valor;
                // The line speaks of an allocation already written.
                j.AcrescentaRelatorioAtribuicao(v.lado, LinhaRelatorio(s, c, valor));
                j.ProcessaEventos();
            }
            liquidam.MoveSeguinte();
        }
        liquidam.Fecha();
        TrabalhoConcluido(ligacao, v.trabalho, codigo);
        ligacao.Fecha();
        j.CursorEspera(false);
        j.MensagemFinal(QStringLiteral("Processo Concluído"), JanelaConversor::Icone::Informacao);
    } catch (const std::exception &e) {
        // The allocations written before the error stay, each one whole.
        ligacao.Fecha();
        if (espera)
            j.CursorEspera(false);
        TerminaComErro(e);
    }
}

} // namespace

void AtribuiPorAntiguidadeClientes()
{
    AtribuiPorAntiguidade(Clientes());
}

void AtribuiPorAntiguidadeFornecedores()
{
    AtribuiPorAntiguidade(Fornecedores());
}

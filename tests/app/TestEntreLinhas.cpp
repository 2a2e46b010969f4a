// One row's delete and another row's or command's work, on the sample
// company, as a consultant meets them: a delete that takes what another row
// wrote asks that row again, by name; a row or command that reads what is not
// there refuses and names the row to run first; followed as the messages say,
// the target ends as the run that nothing disturbed left it.
#include "allocations/ComandosAtribuicoes.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ConversaoEmpresa.h"
#include "support/SegueMensagens.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace ConversaoEmpresa;

void Abre(Ligacao &destino, const QString &pasta)
{
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
}

QVariant Valor(const QString &pasta, const QString &sql)
{
    Ligacao destino;
    Abre(destino, pasta);
    Registos q;
    q.Abre(destino, sql);
    return q.Fim() ? QVariant() : q.Valor(0);
}

Execucao Linhas(const QString &pasta, std::initializer_list<int> numeros, bool eliminar)
{
    std::vector<const LinhaLista *> marcadas;
    for (int n : numeros)
        marcadas.push_back(&Linha(n));
    return Executa(pasta, marcadas, eliminar);
}

QString Ultima(const Execucao &e)
{
    EXPECT_FALSE(e.erro) << Texto(e.mensagens).toStdString();
    return Fim(e);
}

// A command of the tabs after Passo 3 on the folder's target, through the
// window given (its lists kept from one command to the next): its messages.
QStringList Comando(Consultor &j, const QString &pasta, void (*comando)())
{
    // The list names the rows its messages name.
    j.tabelas.clear();
    for (int n = 1; n <= static_cast<int>(std::size(Mestres) + std::size(Historico)); ++n)
        j.tabelas.push_back({QString::fromUtf16(Linha(n).texto), QString::fromUtf16(Linha(n).destino), false});
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    j.mensagens.clear();
    DefineJanela(&j);
    comando();
    DefineJanela(nullptr);
    return j.TextosMensagens();
}

QStringList Comando(const QString &pasta, void (*comando)(), const QString &codigo = QString())
{
    Consultor j;
    j.codigoAtribuicao[0] = j.codigoAtribuicao[1] = codigo;
    return Comando(j, pasta, comando);
}

// The numbers of the rows named, in order.
std::vector<int> Numeros(const QString &texto)
{
    std::vector<int> r;
    for (const LinhaLista *l : Nomeadas(texto))
        r.push_back(Numero(*l));
    return r;
}

std::vector<int> Primeiras(const QString &texto, std::size_t n)
{
    std::vector<int> r = Numeros(texto);
    r.resize(std::min(n, r.size()));
    return r;
}

// What the user did, and what the message they were left with must name
// first; followed as it says, the target is the run's that nothing disturbed.
struct Caso {
    const char *nome;
    bool convertida; // from the converted company; else from its master rows alone
    bool historico;  // followed, the target is the converted company's; else the one its master rows left
    std::function<QString(const QString &pasta)> faz;
    std::vector<int> primeiras;
    std::function<void(const QString &pasta)> confere;
    // Rows of the target's tables, holding this text, left out of the
    // comparison: what the row's own delete changes as its rule says.
    const char *fora = nullptr;
    // Compared as a consultant reads the documents, not by the numbers the
    // target's series gave them (a document new to a run takes the next).
    bool renumerado = false;
};

Fotografia Sem(Fotografia f, const char *fora)
{
    if (fora)
        for (auto &[tabela, linhas] : f)
            linhas.removeIf([&](const QString &l) { return l.contains(QLatin1String(fora)); });
    return f;
}

class EntreLinhas : public ::testing::TestWithParam<int> {};

const Caso &CasoDe(int i);

TEST_P(EntreLinhas, NomeiaOQueFaltaESegueAsMensagens)
{
    const Caso &c = CasoDe(GetParam());
    SCOPED_TRACE(c.nome);
    const Empresa &empresa = Empresa::Uma();
    const QString pasta = empresa.Pasta(QStringLiteral("entre-linhas-%1").arg(GetParam()));
    CopiaPasta(c.convertida ? empresa.PastaLimpa() : empresa.Mestres(), pasta);
    const QString fim = c.faz(pasta);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Primeiras(fim, c.primeiras.size()), c.primeiras) << fim.toStdString();
    if (c.confere)
        c.confere(pasta);
    std::printf("case: %s\n", c.nome);
    SegueOPrimeiro(pasta, fim);
    const Fotografia esperada =
        c.historico ? empresa.Limpa(c.renumerado) : Fotografa(empresa.Mestres(), c.renumerado);
    EXPECT_EQ(Compara(Sem(esperada, c.fora), Sem(Fotografa(pasta, c.renumerado), c.fora)), "");
}

const Caso Casos[] = {
    {"row 8 with the delete option on the converted company: row 9 asked, rows 23 and 28 wait for it",
     true,
     true,
     [](const QString &pasta) {
         const QString fim = Ultima(Linhas(pasta, {8}, true));
         EXPECT_EQ(Numeros(fim), std::vector<int>{9}) << fim.toStdString();
         EXPECT_EQ(Valor(pasta, QStringLiteral("select count(*) from Fornece where Grupo='002'")).toInt(), 0);
         // Neither the allocations nor the opening balances of the other creditors run without them.
         const Fotografia antes = Fotografa(pasta, false);
         const QString recusada = Ultima(Linhas(pasta, {23, 28}, true));
         EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
         EXPECT_TRUE(recusada.contains(QStringLiteral("Estas linhas não foram convertidas por lerem o que outras "
                                                      "linhas tinham de converter de novo")))
             << recusada.toStdString();
         return recusada;
     },
     {9},
     {}},
    {"row 8 with the delete option on the master rows, then rows 15 to 31: 17, 23 and 28 wait for row 9",
     false,
     true,
     [](const QString &pasta) {
         Ultima(Linhas(pasta, {8}, true));
         const QString fim = Ultima(Executa(pasta, Historico, false));
         EXPECT_EQ(Valor(pasta, QStringLiteral("select count(*) from RegistosConvertidos where Seccao in "
                                               "('MOVFORNECE_OC','MOVFORNECEOC_ATRIBUI','ZDOC02')"))
                       .toInt(),
                   0);
         for (int n : {17, 23, 28})
             EXPECT_TRUE(fim.contains(QStringLiteral("\n  ") + Nome(Linha(n)))) << fim.toStdString();
         return fim;
     },
     {9},
     {}},
    {"row 12 with the delete option after the history: the prices follow the entries left",
     true,
     true,
     [](const QString &pasta) {
         const QString fim = Ultima(Linhas(pasta, {12}, true));
         EXPECT_EQ(fim, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
         return fim;
     },
     {},
     [](const QString &pasta) {
         const QString precos = QStringLiteral("select count(*) from Produtos p where UltPrecoCompra <> (select "
                                               "UltPrecoCompra from DatasPrecosProdutos d where d.Codigo = p.Codigo and "
                                               "d.Seccao = '')");
         // The sample's purchases move most products' prices away from their master's.
         EXPECT_GT(Valor(pasta, precos).toInt(), 0);
     },
     // The delete takes the substitute product the target held; the source's of that code replaces it.
     "Codigo=S/Codigo|"},
    {"a new copy, rows 15 and 16 with the delete option, then another row: every row of the earlier copy named first",
     true,
     true,
     [](const QString &pasta) {
         Empresa::Uma().Copia(pasta);
         Ultima(Linhas(pasta, {15, 16}, true));
         return Ultima(Linhas(pasta, {30}, false));
     },
     {17, 18, 19, 20},
     {}},
    {"rows 15 and 16 with the delete option, then Passo 5 and the tabs: refused, naming the rows asked",
     true,
     true,
     [](const QString &pasta) {
         const QString fim = Ultima(Linhas(pasta, {15, 16}, true));
         const Fotografia antes = Fotografa(pasta, false);
         const QStringList passo5 = Comando(pasta, PreencheCamposVazios);
         const QStringList clientes = Comando(pasta, AtribuiPorAntiguidadeClientes, QStringLiteral("0000000025"));
         const QStringList fornecedores = Comando(pasta, AtribuiPorAntiguidadeFornecedores, QStringLiteral("0000000006"));
         const QStringList verificar = Comando(pasta, VerificaAtribuicoesClientes);
         EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
         EXPECT_EQ(Numeros(Texto(passo5)), std::vector<int>{25}) << Texto(passo5).toStdString();
         EXPECT_EQ(Numeros(Texto(clientes)), std::vector<int>{21}) << Texto(clientes).toStdString();
         EXPECT_EQ(Numeros(Texto(fornecedores)), std::vector<int>{22}) << Texto(fornecedores).toStdString();
         EXPECT_EQ(Numeros(Texto(verificar)), std::vector<int>{21}) << Texto(verificar).toStdString();
         return fim;
     },
     {21, 22, 25},
     {}},
    {"row 12 with the delete option after a new copy: rows 10 and 11 first, on the new copy",
     false,
     false,
     [](const QString &pasta) {
         Empresa::Uma().Copia(pasta);
         const Fotografia antes = Fotografa(pasta, false);
         const QString fim = Ultima(Linhas(pasta, {12}, true));
         EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
         return fim;
     },
     {10, 11, 12},
     {},
     "Codigo=S/Codigo|"},
    {"row 14 with the delete option after the history: refused, the types the documents use kept",
     true,
     true,
     [](const QString &pasta) {
         const Fotografia antes = Fotografa(pasta, false);
         const QString recusada = Ultima(Linhas(pasta, {14}, true));
         EXPECT_TRUE(recusada.contains(QStringLiteral("apagaria todos os tipos de movimento"))) << recusada.toStdString();
         EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
         // What it says to do instead runs.
         return Ultima(Linhas(pasta, {14}, false));
     },
     {},
     {}},
    {"an other creditor missing from the files, put back and copied again, rows 9, 17 and 23: row 28 asked",
     false,
     true,
     [](const QString &pasta) {
         Ligacao destino, staging;
         Abre(destino, pasta);
         staging.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(),
                      30, 15);
         // One with an opening balance, whose code no supplier took first.
         QString codi, codigo;
         {
             Registos q;
             q.Abre(staging, QStringLiteral("select Codi from ZdOc02 order by NumRegisto"));
             for (; codigo.isEmpty() && !q.Fim(); q.MoveSeguinte()) {
                 const QString c = q.Valor(0).toString().trimmed();
                 const QString k = (QStringLiteral("OC") + c).rightJustified(10, QLatin1Char('0'));
                 Registos f;
                 f.Abre(destino, QStringLiteral("select Grupo from Fornece where Codigo = ?"), Registos::Modo::Leitura, {k});
                 if (!f.Fim() && f.Valor(0).toString() == QLatin1String("002")) {
                     codi = c;
                     codigo = k;
                 }
             }
         }
         EXPECT_FALSE(codigo.isEmpty());
         // As if the files had held no such creditor.
         staging.Executa(QStringLiteral("delete from ZdOc01 where Codi = ?"), {codi});
         destino.Executa(QStringLiteral("delete from Fornece where Codigo = ?"), {codigo});
         destino.ConfirmaGrupo();
         staging.ConfirmaGrupo();
         destino.Fecha();
         staging.Fecha();
         Ultima(Executa(pasta, Historico, false));
         Empresa::Uma().Copia(pasta);
         Ultima(Linhas(pasta, {9}, false));
         Ultima(Linhas(pasta, {17}, true));
         const QString fim = Ultima(Linhas(pasta, {23}, false));
         EXPECT_TRUE(fim.contains(QStringLiteral("\n  ") + Nome(Linha(28)))) << fim.toStdString();
         return fim;
     },
     {},
     {},
     nullptr,
     true},
};

const Caso &CasoDe(int i)
{
    return Casos[i];
}

INSTANTIATE_TEST_SUITE_P(Casos, EntreLinhas, ::testing::Range(0, static_cast<int>(std::size(Casos))));

// Passo 6's reset clicked again on the list the tab still shows, drawn before
// a delete of Passo 3 took the documents it had reset: the reset is not done
// until, read afresh, no document waits for it.
TEST(EntreLinhasPasso6, ResetNumaListaAntigaNaoOTomaPorFeito)
{
    const Empresa &empresa = Empresa::Uma();
    const QString pasta = empresa.Pasta(QStringLiteral("entre-linhas-passo6"));
    CopiaPasta(empresa.PastaLimpa(), pasta);
    using S = JanelaConversor::Separador;
    Consultor j;
    Comando(j, pasta, VerificaAtribuicoesClientes);
    ASSERT_GT(j.NumeroLinhasAtribuicoes(JanelaConversor::Terceiros::Clientes), 0);
    j.atribuicoes[0].todos = true;
    Comando(j, pasta, ActualizaSaldoDocClientes);
    const QString porRepor = QStringLiteral("select count(*) from MovCliente where SaldoDoc = 0 and TotalDoc <> 0 and "
                                            "Afecta not in ('NA','S+','S-') and not exists (select 1 from Atribui where "
                                            "CliFor='C' and Terceiro=MovCliente.Codigo and ((Tipo0=MovCliente.Tipo and "
                                            "Num0=MovCliente.Numero) or (Tipo1=MovCliente.Tipo and Num1=MovCliente.Numero)))");
    ASSERT_EQ(Valor(pasta, porRepor).toInt(), 0);

    const Execucao eliminacao = Linhas(pasta, {15}, true);
    const QString fim = Ultima(eliminacao);
    EXPECT_TRUE(fim.contains(QStringLiteral("Passo 6: Clientes"))) << fim.toStdString();
    // One window: the tab shows what the run's end told it.
    j.avisosSeparadores = eliminacao.avisos;
    ASSERT_FALSE(j.AvisoSeparador(S::Passo6).isEmpty());
    Ultima(Linhas(pasta, {21}, false));
    ASSERT_GT(Valor(pasta, porRepor).toInt(), 0);

    // The list still shows the documents as the first reset left them.
    Comando(j, pasta, ActualizaSaldoDocClientes);
    EXPECT_GT(Valor(pasta, porRepor).toInt(), 0);
    EXPECT_FALSE(j.AvisoSeparador(S::Passo6).isEmpty());
    EXPECT_TRUE(Ultima(Linhas(pasta, {30}, false)).contains(QStringLiteral("Passo 6: Clientes")));

    Comando(j, pasta, VerificaAtribuicoesClientes);
    Comando(j, pasta, ActualizaSaldoDocClientes);
    EXPECT_EQ(Valor(pasta, porRepor).toInt(), 0);
    EXPECT_TRUE(j.AvisoSeparador(S::Passo6).isEmpty()) << j.AvisoSeparador(S::Passo6).toStdString();
}

// The loyalty settings a points conversion set on clients (a key no row of
// the list offers, so never asked again) are kept by the clients' delete,
// whichever commit the run is interrupted after, once the row has run to
// its end.
TEST(EntreLinhasPontos, EliminacaoDosClientesMantemOsPontos)
{
    const Empresa &empresa = Empresa::Uma();
    const QString base = empresa.Pasta(QStringLiteral("entre-linhas-pontos"));
    const QString pasta = empresa.Pasta(QStringLiteral("entre-linhas-pontos-interrompida"));
    CopiaPasta(empresa.PastaLimpa(), base);
    {
        Ligacao destino;
        Abre(destino, base);
        QStringList codigos;
        {
            Registos q;
            q.Abre(destino, QStringLiteral("select Codigo from Clientes order by Codigo"));
            for (; codigos.size() < 3 && !q.Fim(); q.MoveSeguinte())
                codigos << q.Valor(0).toString();
        }
        for (const QString &c : codigos)
            destino.Executa(QStringLiteral("update Clientes set ClientePontos=1, TipoControloSoma=2, ValorMinimoPontos=1 "
                                           "where Codigo=?"),
                            {c});
        destino.ConfirmaGrupo();
    }
    const Fotografia antes = Fotografa(base, false);
    GruposPequenos grupos;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 40);
        SCOPED_TRACE("commit " + std::to_string(n));
        CopiaPasta(base, pasta);
        Ligacao::SimulaQueda(n);
        Linhas(pasta, {7}, true);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        // Converted to its end, as the messages ask.
        if (caiu)
            Ultima(Linhas(pasta, {7}, false));
        EXPECT_EQ(Valor(pasta, QStringLiteral("select count(*) from Clientes where ClientePontos=1 and "
                                              "TipoControloSoma=2 and ValorMinimoPontos=1"))
                      .toInt(),
                  3);
        {
            Ligacao destino;
            Abre(destino, pasta);
            if (destino.ExisteTabela(QStringLiteral("ValoresMantidos"))) {
                Registos q;
                q.Abre(destino, QStringLiteral("select count(*) from ValoresMantidos"));
                EXPECT_EQ(q.Valor(0).toInt(), 0);
            }
        }
        EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
        if (!caiu || HasFailure())
            break;
    }
}

} // namespace

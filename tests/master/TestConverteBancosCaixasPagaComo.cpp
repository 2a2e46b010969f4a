/*
 * Tests ConverteBancosCaixasPagaComo, which turns staging rows of banks (ZdBc01), cash boxes
 * (ZdCx01) and payment forms (ZdTb05) into the target tables Bancos with ContaBan, Caixas and
 * PagaComo, chosen by the key passed in. The fixture creates the three staging tables. Helpers
 * insert source rows marked CONVERTIDO "N", run the routine and read target rows back as
 * "|"-joined text, so a whole row is compared in one expectation. Bank and cash-box codes keep the
 * last two characters of the source code and payment forms only the last one, so distinct sources
 * can collide. The tests check which row wins, what each column gets, what deletion clears and
 * that a key for another routine does nothing.
 */
#include "db/Registos.h"
#include "master/ConverteBancosCaixasPagaComo.h"
#include "support/ModeloInstalado.h"
#include "support/ServidorTeste.h"

#include <map>

namespace {

class BancosCaixasPagaComo : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral(
            "ZdBc01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n"
            "  Telf varchar(15)\n  TFax varchar(15)\n  Mora varchar(40)\n  Loca varchar(40)\n  TCodP varchar(40)\n"
            "  Emai varchar(60)\n  Cont varchar(40)\n  Obse1 varchar(60)\n  Obse2 varchar(60)\n  Obse3 varchar(60)\n"
            "  NIB varchar(30)\n"));
        CriaTabelaStaging(QStringLiteral("ZdCx01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n"));
        CriaTabelaStaging(QStringLiteral("ZdTb05\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Descr varchar(40)\n"));
    }

    // A bank row: the code and the named columns (every other column empty, as the staging copy leaves it).
    void Banco(const QString &codi, const std::map<QString, QString> &valores = {})
    {
        // Each bank column not named in valores gets an empty string, not a null.
        QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("Codi")};
        QVariantList v{QStringLiteral("N"), codi};
        for (const char *c : {"Nome", "Telf", "TFax", "Mora", "Loca", "TCodP", "Emai", "Cont", "Obse1", "Obse2", "Obse3", "NIB"}) {
            colunas << QLatin1String(c);
            auto it = valores.find(QLatin1String(c));
            v << (it == valores.end() ? QStringLiteral("") : it->second);
        }
        Insere(staging, QStringLiteral("ZdBc01"), colunas, v);
    }

    void Origem(const QString &tabela, const QString &codi, const QString &coluna, const QString &valor)
    {
        Insere(staging, tabela, {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), coluna}, {QStringLiteral("N"), codi, valor});
    }

    // The routine takes the key by reference and rewrites it, so the returned text shows how it
    // was read: " bancos " comes back as "BANCOS".
    QString Converte(const QString &chave, int16_t eliminar = 0)
    {
        QString tabela = chave;
        ConverteBancosCaixasPagaComo(tabela, eliminar);
        return tabela;
    }

    // Rows of a target table as text, one per row, the columns joined by "|".
    QStringList Linhas(const QString &sql)
    {
        QStringList r;
        Registos rs;
        rs.Abre(destino, sql);
        for (; !rs.Fim(); rs.MoveSeguinte()) {
            QStringList campos;
            for (int i = 0; i < rs.NumeroCampos(); ++i)
                campos << (rs.Valor(i).isNull() ? QStringLiteral("<null>") : rs.Valor(i).toString());
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }

    QStringList Contas() { return Linhas(QStringLiteral("select Banco, Conta from ContaBan order by Banco, Conta")); }

    QStringList Estados()
    {
        // The window's status list with its empty entries dropped, leaving only the lines that
        // carry text.
        QStringList e = janela.estados;
        e.removeAll(QString());
        return e;
    }
};

// Banks whose codes end alike make one bank, from the row read first; every
// source row still adds its own account under that bank; nothing is zero-filled.
TEST_F(BancosCaixasPagaComo, BancosColidemMasCadaLinhaTemASuaConta)
{
    Banco(QStringLiteral("101"), {{QStringLiteral("Nome"), QStringLiteral("Banco Um")}, {QStringLiteral("Telf"), QStringLiteral("210000001")}});
    Banco(QStringLiteral("201"), {{QStringLiteral("Nome"), QStringLiteral("Banco Dois")}, {QStringLiteral("Telf"), QStringLiteral("210000002")}});
    Banco(QStringLiteral("7"), {{QStringLiteral("Nome"), QStringLiteral("Sete")}});
    Banco(QStringLiteral("   "), {{QStringLiteral("Nome"), QStringLiteral("Sem código")}});

    // "101" and "201" both end in "01": the bank takes "Banco Um" and its phone from 101, read
    // first, and "201" adds only its account. "   " gives no bank and no account but still a
    // status line with an empty code.
    EXPECT_EQ(Converte(QStringLiteral(" bancos ")), QStringLiteral("BANCOS"));
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao, Telefone from Bancos order by Codigo")),
              (QStringList{QStringLiteral("01|Banco Um|210000001"), QStringLiteral("7|Sete|")}));
    EXPECT_EQ(Contas(), (QStringList{QStringLiteral("01|101"), QStringLiteral("01|201"), QStringLiteral("7|7")}));
    EXPECT_EQ(Estados(), (QStringList{QStringLiteral("\r\nBANCOS -> 01"), QStringLiteral("\r\nBANCOS -> 01"),
                                      QStringLiteral("\r\nBANCOS -> 7"), QStringLiteral("\r\nBANCOS -> ")}));
    // maximo is the 4 source rows plus 1; valor stops at 4, one step per row read, the blank one
    // included.
    EXPECT_EQ(janela.maximo, 5);
    EXPECT_EQ(janela.valor, 4);
    EXPECT_EQ(janela.cursorEspera, 0);
}

// An account whose code begins with blanks is kept without them, as the
// bank movements and the opening balance look it up; apostrophes stay.
TEST_F(BancosCaixasPagaComo, ContaSemOsBrancosDaOrigem)
{
    Banco(QStringLiteral(" 101"));
    // The bank code comes from the last two characters, "12", while the account is "O'12" with its
    // apostrophe.
    Banco(QStringLiteral("  O'12"));
    Converte(QStringLiteral("Bancos"));
    EXPECT_EQ(Contas(), (QStringList{QStringLiteral("01|101"), QStringLiteral("12|O'12")}));
}

// One bank row and what it should become: the bank's description and notes, the account's notes
// and its NIB.
struct CasoBanco {
    std::map<QString, QString> origem;
    QString bancoDescricao, bancoObserva, contaObserva, nib;
};

TEST_F(BancosCaixasPagaComo, ColunasDoBancoEDaConta)
{
    // The NIB arrives with two blanks on each side; trimmed it is 25 characters, and the account
    // keeps its last 21.
    const QString nib25 = QStringLiteral("PT50 00012345678901234567");
    ASSERT_EQ(nib25.size(), 25);
    // A name's apostrophe becomes "´", and a blank or missing name gives "Não Definido".
    const CasoBanco casos[] = {
        // no contact, first observation filled: the bank's notes begin with a line break, the account's do not
        {{{QStringLiteral("Nome"), QStringLiteral("Banco d'Ouro")}, {QStringLiteral("Obse1"), QStringLiteral("L1")},
          {QStringLiteral("Obse3"), QStringLiteral("L3")}, {QStringLiteral("NIB"), QStringLiteral("  ") + nib25 + QStringLiteral("  ")}},
         QStringLiteral("Banco d´Ouro"), QStringLiteral("\r\nL1\r\nL3"), QStringLiteral("L1\r\nL3"), nib25.right(21)},
        // contact, second observation only; a blank name; a short NIB
        {{{QStringLiteral("Nome"), QStringLiteral("   ")}, {QStringLiteral("Cont"), QStringLiteral("Rui")},
          {QStringLiteral("Obse2"), QStringLiteral(" L2")}, {QStringLiteral("NIB"), QStringLiteral("0123456789")}},
         QStringLiteral("Não Definido"), QStringLiteral("Rui\r\n L2"), QStringLiteral("\r\n L2"), QStringLiteral("0123456789")},
        // nothing filled
        {{}, QStringLiteral("Não Definido"), QString(), QString(), QString()},
    };
    for (const CasoBanco &c : casos) {
        SCOPED_TRACE(c.bancoDescricao.toStdString() + " " + c.bancoObserva.toStdString());
        // Every case uses code "1", so bank and account both come out as "1".
        Banco(QStringLiteral("1"), c.origem);
        Converte(QStringLiteral("Bancos"));
        const auto contacto = c.origem.find(QStringLiteral("Cont"));
        const QString gestor = contacto == c.origem.end() ? QString() : contacto->second;
        // The bank's notes put the contact first and each filled observation after a line break,
        // so with no contact they begin with a break. The account's notes begin with Obse1 as it
        // is and add each later observation after a break, so an empty Obse1 leaves a leading
        // break. With nothing filled, both are empty strings, since a null would show as "<null>".
        EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao, Observa, Situacao, Utilizador from Bancos")),
                  QStringList{QStringLiteral("1|") + c.bancoDescricao + QStringLiteral("|") + c.bancoObserva + QStringLiteral("|A|00")});
        // Besides Nib, GestorConta (the contact) and Observa, the account's fields are fixed: an
        // empty payment form, place and type, Defeito 0, Situacao "A" and Utilizador "00".
        EXPECT_EQ(Linhas(QStringLiteral("select Banco, Conta, Nib, GestorConta, Observa, PagaComo, LocalEmissao, "
                                        "TipoConta, Defeito, Situacao, Utilizador from ContaBan")),
                  QStringList{QStringLiteral("1|1|") + c.nib + QStringLiteral("|") + gestor + QStringLiteral("|")
                              + c.contaObserva + QStringLiteral("||||0|A|00")});
        EXPECT_EQ(Conta(destino, QStringLiteral("Bancos"), QStringLiteral("DataSys is null")), 0);
        EXPECT_EQ(Conta(destino, QStringLiteral("ContaBan"), QStringLiteral("DataSys is null")), 0);
        // Empties the source and converts with deletion, which clears Bancos and ContaBan so the
        // next case starts from empty target tables.
        staging.Executa(QStringLiteral("delete from ZdBc01"));
        staging.ConfirmaGrupo();
        Converte(QStringLiteral("Bancos"), 1);
    }
}

TEST_F(BancosCaixasPagaComo, BancoExistenteRecebeAContaEmFalta)
{
    // Bank "01" and its account 101 already exist in the target.
    Insere(destino, QStringLiteral("Bancos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("01"), QStringLiteral("Antigo")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta"), QStringLiteral("Nib")},
           {QStringLiteral("01"), QStringLiteral("101"), QStringLiteral("velho")});
    Banco(QStringLiteral("101"), {{QStringLiteral("Nome"), QStringLiteral("Novo")}, {QStringLiteral("NIB"), QStringLiteral("novo")}});
    Banco(QStringLiteral("301"), {{QStringLiteral("Nome"), QStringLiteral("Outro")}});
    Converte(QStringLiteral("Bancos"));
    // Existing rows are not updated: bank "01" keeps "Antigo" and account 101 its old NIB. "301",
    // which also maps to bank "01", only adds its missing account, with an empty NIB.
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao from Bancos")), QStringList{QStringLiteral("01|Antigo")});
    EXPECT_EQ(Linhas(QStringLiteral("select Banco, Conta, Nib from ContaBan order by Conta")),
              (QStringList{QStringLiteral("01|101|velho"), QStringLiteral("01|301|")}));
}

// The account keeps the apostrophe of its source code and is found again.
TEST_F(BancosCaixasPagaComo, SegundaExecucaoNadaAcrescentaNemAltera)
{
    Banco(QStringLiteral("X'12"), {{QStringLiteral("Nome"), QStringLiteral("Apóstrofo")}});
    Banco(QStringLiteral("O'1"), {{QStringLiteral("Nome"), QStringLiteral("Curto")}});
    Banco(QStringLiteral("5"), {{QStringLiteral("Nome"), QStringLiteral("Cinco")}});
    Converte(QStringLiteral("Bancos"));
    // "´" is a symbol: before the digits, as the server orders it.
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo from Bancos order by Codigo")),
              (QStringList{QStringLiteral("´1"), QStringLiteral("12"), QStringLiteral("5")}));
    // "X'12" gives bank "12"; "O'1" gives "'1", whose apostrophe becomes "´". The accounts keep
    // the source codes as written.
    EXPECT_EQ(Contas(), (QStringList{QStringLiteral("´1|O'1"), QStringLiteral("12|X'12"), QStringLiteral("5|5")}));

    const QStringList bancos = Linhas(QStringLiteral("select * from Bancos order by Codigo"));
    const QStringList contas = Linhas(QStringLiteral("select * from ContaBan order by Banco, Conta"));
    // A second run without deletion writes no message and leaves every column of every row as
    // before, as the "select *" reads show.
    Converte(QStringLiteral("Bancos"));
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Linhas(QStringLiteral("select * from Bancos order by Codigo")), bancos);
    EXPECT_EQ(Linhas(QStringLiteral("select * from ContaBan order by Banco, Conta")), contas);
}

TEST_F(BancosCaixasPagaComo, EliminarApagaTodosOsBancosEContas)
{
    Insere(destino, QStringLiteral("Bancos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {QStringLiteral("ZZ"), QStringLiteral("Doutra origem")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {QStringLiteral("ZZ"), QStringLiteral("999")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {QStringLiteral("01"), QStringLiteral("101")});
    Banco(QStringLiteral("201"), {{QStringLiteral("Nome"), QStringLiteral("Novo")}});

    // Without deletion, an account from another source (ZZ|999) and an existing one (01|101) stay,
    // and 201 is added under "01".
    Converte(QStringLiteral("Bancos"), 0);
    EXPECT_EQ(Contas(), (QStringList{QStringLiteral("01|101"), QStringLiteral("01|201"), QStringLiteral("ZZ|999")}));

    // Cleared so that the deletion line is the first status read.
    janela.estados.clear();
    // With deletion every bank and account goes, those from other sources too, and the source is
    // converted again, so only bank "01" with "Novo" and its account 201 remain.
    Converte(QStringLiteral("Bancos"), 1);
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao from Bancos")), QStringList{QStringLiteral("01|Novo")});
    EXPECT_EQ(Contas(), QStringList{QStringLiteral("01|201")});
    EXPECT_EQ(Estados().value(0), QStringLiteral("\r\nEliminando Registos na Tabela BANCOS..."));
}

TEST_F(BancosCaixasPagaComo, CaixasDoisUltimosCaracteres)
{
    Origem(QStringLiteral("ZdCx01"), QStringLiteral("01"), QStringLiteral("Nome"), QStringLiteral("Caixa d'Loja"));
    Origem(QStringLiteral("ZdCx01"), QStringLiteral("101"), QStringLiteral("Nome"), QStringLiteral("Outra"));
    Origem(QStringLiteral("ZdCx01"), QStringLiteral("2"), QStringLiteral("Nome"), QStringLiteral("   "));
    Origem(QStringLiteral("ZdCx01"), QStringLiteral(""), QStringLiteral("Nome"), QStringLiteral("Sem código"));
    // Cash codes keep the last two characters, so "101" collides with "01" and the first row wins.
    // "2" stays "2" with an empty description, where a bank would get "Não Definido", an empty
    // code writes nothing, and "Caixa d'Loja" becomes "Caixa d´Loja".
    Converte(QStringLiteral("Caixas"));
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao, Observa, Situacao, Utilizador from Caixas order by Codigo")),
              (QStringList{QStringLiteral("01|Caixa d´Loja||A|00"), QStringLiteral("2|||A|00")}));
    EXPECT_EQ(Estados().value(0), QStringLiteral("\r\nCAIXAS -> 01"));
}

TEST_F(BancosCaixasPagaComo, FormasDePagamentoUltimoCaracter)
{
    const QString longa = QStringLiteral("Cheque d'outro banco a 30 dias"); // 30 characters
    Origem(QStringLiteral("ZdTb05"), QStringLiteral("10"), QStringLiteral("Descr"), longa);
    Origem(QStringLiteral("ZdTb05"), QStringLiteral("20"), QStringLiteral("Descr"), QStringLiteral("Outra"));
    Origem(QStringLiteral("ZdTb05"), QStringLiteral("1"), QStringLiteral("Descr"), QStringLiteral("  Numerário"));
    // "10" and "20" both become "0", and the first row wins. The 30-character description is cut
    // to 25 and keeps its apostrophe, unlike banks and cash boxes, and "  Numerário" keeps its
    // leading blanks.
    Converte(QStringLiteral("PagaComo"));
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao, Foto, Utilizador from PagaComo order by Codigo")),
              (QStringList{QStringLiteral("0|") + longa.left(25) + QStringLiteral("||00"), QStringLiteral("1|  Numerário||00")}));
    EXPECT_EQ(Estados().value(0), QStringLiteral("\r\nPAGACOMO -> 0"));
}

// The description keeps its first 25 characters, as many as the column holds
// in the target's code page: under a UTF-8 collation an accented letter takes
// two of its 25 bytes.
TEST_F(BancosCaixasPagaComo, DescricaoDaFormaNaPaginaDoDestino)
{
    const struct {
        int pagina;
        const char *descricao;
    } casos[] = {
        {1252, "Transferência bancária a "},
        {65001, "Transferência bancária "},
    };
    Origem(QStringLiteral("ZdTb05"), QStringLiteral("10"), QStringLiteral("Descr"),
           QStringLiteral("Transferência bancária a 30 dias"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pagina);
        // The installed model sets the target's code page for this pass.
        ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
        modelo.DefinePaginaCodigo(NomeDestino(), c.pagina);
        // Each pass converts with deletion, so the one row read back is this pass's.
        Converte(QStringLiteral("PagaComo"), 1);
        // Under 1252 the 25 characters fit. Under 65001 "ê" and "á" take two bytes each, so
        // "Transferência bancária " already fills the 25 bytes with 23 characters.
        EXPECT_EQ(Linhas(QStringLiteral("select Codigo, Descricao from PagaComo")),
                  QStringList{QStringLiteral("0|") + QString::fromUtf8(c.descricao)});
        // The model must record no refusals for the run's statements.
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
    }
}

// Cash boxes and payment forms delete their own table; banks have their own test.
TEST_F(BancosCaixasPagaComo, EliminarCaixasEFormasDePagamento)
{
    const char *casos[][3] = {{"Caixas", "Caixas", "ZdCx01"}, {"PagaComo", "PagaComo", "ZdTb05"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c[0]);
        // A row with code "Z" from elsewhere is kept without deletion and gone with it, even
        // though the source is empty.
        Insere(destino, QLatin1String(c[1]), {QStringLiteral("Codigo")}, {QStringLiteral("Z")});
        Converte(QLatin1String(c[0]), 0);
        EXPECT_EQ(Conta(destino, QLatin1String(c[1])), 1);
        Converte(QLatin1String(c[0]), 1);
        EXPECT_EQ(Conta(destino, QLatin1String(c[1])), 0);
    }
}

// The keys of ConverteTabela, and any other text, convert and delete nothing here.
TEST_F(BancosCaixasPagaComo, ChaveDeOutraRotinaNadaFaz)
{
    Banco(QStringLiteral("1"), {{QStringLiteral("Nome"), QStringLiteral("Um")}});
    Insere(destino, QStringLiteral("Bancos"), {QStringLiteral("Codigo")}, {QStringLiteral("ZZ")});
    Insere(destino, QStringLiteral("Caixas"), {QStringLiteral("Codigo")}, {QStringLiteral("ZZ")});
    // Near misses such as "Banco" and "ContaBan" are not keys of this routine either.
    for (const char *chave : {"Clientes", "TabVendedor", "Banco", "ContaBan"}) {
        SCOPED_TRACE(chave);
        // valor is set to 9 so the check below shows the routine puts the progress back to 0 even
        // for a key it does not handle.
        janela.valor = 9;
        Converte(QLatin1String(chave), 1);
        EXPECT_EQ(janela.valor, 0);
        EXPECT_EQ(janela.cursorEspera, 0);
        EXPECT_TRUE(janela.estados.isEmpty());
        EXPECT_TRUE(janela.mensagens.empty());
    }
    // The bank row "1" was never converted: Bancos keeps only "ZZ", Caixas keeps its row and
    // ContaBan stays empty.
    EXPECT_EQ(Linhas(QStringLiteral("select Codigo from Bancos")), QStringList{QStringLiteral("ZZ")});
    EXPECT_EQ(Conta(destino, QStringLiteral("Caixas")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("ContaBan")), 0);
}

} // namespace

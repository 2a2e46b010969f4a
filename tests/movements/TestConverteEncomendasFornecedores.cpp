/*
 * Tests the supplier-order conversion of ZdPr16 lines into ForMovEnc headers and ForLinEnc lines.
 * The fixture adds ZdPr16 to the movement company and three suppliers to the target. Linha builds
 * an order line for supplier F1, and Linhas reads an order's lines back in a fixed text form. The
 * tests cover which lines are read and in what order, how the supplier code and order number are
 * filled, a missing supplier, a run with nothing open, the delete option, and a date that is not a
 * date.
 */
#include "ConversaoMovimentosTeste.h"

#include "db/ErroBD.h"
#include "db/Registos.h"
#include "support/ApoioLancamentos.h"
#include "support/StagingEncomendas.h"

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// The supplier orders through their key: two suppliers, the products of the
// movement company.
class EncomendasFornecedores : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        CriaZdPr16(staging);
        // "O´Neil" is stored with an acute accent. A source code "O'Neil" must be looked up as
        // that text.
        for (const char *f : {"F1", "00007", "O´Neil"})
            Insere(destino, QStringLiteral("Fornece"),
                   {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Morada")},
                   {U(f), QStringLiteral("Fornecedor ") + U(f), QStringLiteral("Rua ") + U(f)});
        // The width is reset both here and in TearDown, so a width a case sets does not carry into
        // the next test.
        TamCodFornece = 0;
    }

    void TearDown() override
    {
        TamCodFornece = 0;
        ConversaoMovimentosTeste::TearDown();
    }

    // Defaults to ten ordered and none satisfied, so the whole quantity is open.
    static LinhaEncomenda Linha(const char *num1, const char *codi, const char *data, const char *quan = "10",
                                const char *qsat = "0")
    {
        LinhaEncomenda l;
        l.forn = QStringLiteral("F1");
        l.num1 = U(num1);
        l.codi = U(codi);
        l.data = U(data);
        l.quan = U(quan);
        l.qsat = U(qsat);
        return l;
    }

    // Hides the base Converte so the tests can pass a C string, with the orders key as the
    // default.
    void Converte(const char *chave = "EncomendasFor", int16_t eliminar = 0)
    {
        ConversaoMovimentosTeste::Converte(U(chave), eliminar);
    }

    // The status texts shown, each as the caption holds it.
    QStringList Estados() const
    {
        QStringList r;
        for (const QString &e : janela.estados)
            if (!e.isEmpty())
                r << e;
        return r;
    }

    QStringList Linhas(const QString &numEnc)
    {
        QStringList r;
        Registos l;
        l.Abre(destino, QStringLiteral("select NumOrdem,CodProduto,Quantidade,DataMov,Armazem from ForLinEnc "
                                       "where NumEnc=? order by NumOrdem"),
               Registos::Modo::Leitura, {numEnc});
        // Each line reads like "000001 P2 5 2005-03-15 002". The quantity is formatted through
        // Montante, so 5.00 prints as "5".
        for (; !l.Fim(); l.MoveSeguinte())
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.Valor(0).toString(), l.Valor(1).toString(),
                          Montante::DeVariant(l.Valor(2)).ParaTexto(), l.Valor(3).toString(), l.Valor(4).toString());
        return r;
    }
};

// Only the open lines of kind 9026 not yet converted: in date order, so the
// order's header takes the earliest line's date and warehouse, and the lines
// are numbered in that order; the key in any case.
TEST_F(EncomendasFornecedores, LinhasAbertasPelaChave)
{
    for (const char *chave : {"encomendasfor", "ENCOMENDASFOR"}) {
        SCOPED_TRACE(chave);
        // Each iteration clears the staging lines, the target orders and the window, so both
        // letter cases start from the same state.
        staging.Executa(QStringLiteral("delete from ZdPr16"));
        staging.ConfirmaGrupo();
        destino.Executa(QStringLiteral("delete from ForMovEnc"));
        destino.Executa(QStringLiteral("delete from ForLinEnc"));
        destino.ConfirmaGrupo();
        janela.estados.clear();
        janela.relatorio.clear();

        // Ten ordered and four satisfied: the posted quantity is the 6 still open.
        LinhaEncomenda tarde = Linha("123", "P1", "20/03/2005", "10", "4");
        LinhaEncomenda cedo = Linha("123", "P2", "15/03/2005", "5");
        cedo.depa = QStringLiteral("2");
        // Fully satisfied and of another kind: neither is open, so both stay "N".
        LinhaEncomenda satisfeita = Linha("123", "P1", "01/03/2005", "5", "5");
        LinhaEncomenda outroTipo = Linha("123", "P1", "01/03/2005");
        outroTipo.num3 = QStringLiteral("9027");
        LinhaEncomenda convertida = Linha("123", "P1", "01/03/2005");
        convertida.convertido = QStringLiteral("S");
        const int32_t nTarde = InsereLinhaEncomenda(staging, tarde);
        const int32_t nCedo = InsereLinhaEncomenda(staging, cedo);
        const int32_t nSatisfeita = InsereLinhaEncomenda(staging, satisfeita);
        const int32_t nOutro = InsereLinhaEncomenda(staging, outroTipo);
        InsereLinhaEncomenda(staging, convertida);

        Converte(chave);

        ASSERT_EQ(Conta(destino, QStringLiteral("ForMovEnc")), 1);
        ComparaColunas(UltimaLinha(destino, QStringLiteral("ForMovEnc")),
                       {{"NumEnc", "0000000123"}, {"CodFornece", "F1"}, {"Descricao", "Fornecedor F1"},
                        {"DataPedido", "2005-03-15"}, {"DataPrevista", "2005-03-15"}, {"Armazem", "002"}},
                       chave);
        EXPECT_EQ(Linhas(QStringLiteral("0000000123")),
                  (QStringList{QStringLiteral("000001 P2 5 2005-03-15 002"), QStringLiteral("000002 P1 6 2005-03-20 001")}));
        EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), nTarde), QStringLiteral("S"));
        EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), nCedo), QStringLiteral("S"));
        EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), nSatisfeita), QStringLiteral("N"));
        EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), nOutro), QStringLiteral("N"));
        // Two lines read, so the maximum is 3 and the bar ends at 2. The satisfied and other-kind
        // lines are not counted.
        EXPECT_EQ(janela.maximo, 3);
        EXPECT_EQ(janela.valor, 2);
        EXPECT_EQ(Estados(), (QStringList{QStringLiteral("\r\nEncomenda a Fornecedor -> 15/03/2005 // 123    [F1]  "),
                                          QStringLiteral("\r\nEncomenda a Fornecedor -> 20/03/2005 // 123    [F1]  ")}));
        EXPECT_EQ(janela.relatorio, QString());
    }
}

// The supplier code as the master stored it, filled to its setting; the order
// number filled to 10, a longer one whole; Null fields read as empty.
TEST_F(EncomendasFornecedores, CodigoDoFornecedorENumeroDaEncomenda)
{
    // For example, " 7" with width 5 becomes "00007", and " 46 " becomes "0000000046". A 12-digit
    // number stays whole, and a number already of 10 digits stays as it is.
    const struct {
        const char *forn;
        int16_t tamanho;
        const char *num1;
        const char *codFornece;
        const char *numEnc;
    } casos[] = {
        {"F1", 0, "45", "F1", "0000000045"},
        {" 7", 5, " 46 ", "00007", "0000000046"},
        {"O'Neil", 0, "123456789012", "O´Neil", "123456789012"},
        {"F1", 0, "0000000047", "F1", "0000000047"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.num1);
        // Each case uses its own order number, so the counts below see only that case's order.
        TamCodFornece = c.tamanho;
        LinhaEncomenda l = Linha(c.num1, "P1", "15/03/2005");
        l.forn = U(c.forn);
        const int32_t n = InsereLinhaEncomenda(staging, l);

        Converte();

        EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), n), QStringLiteral("S"));
        EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc"),
                        QStringLiteral("NumEnc='%1' and CodFornece='%2'").arg(U(c.numEnc), U(c.codFornece))),
                  1);
        EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"), QStringLiteral("NumEnc='%1'").arg(U(c.numEnc))), 1);
    }
    EXPECT_EQ(janela.relatorio, QString());
}

// A missing supplier: its order is reported once per open line and left for a
// later run; the other orders convert.
TEST_F(EncomendasFornecedores, FornecedorInexistente)
{
    LinhaEncomenda a = Linha("9", "P1", "15/03/2005");
    a.forn = QStringLiteral("NAOHA");
    // Two lines of the same order under the missing supplier. Each is reported, so the report has
    // two identical lines.
    LinhaEncomenda b = a;
    b.codi = QStringLiteral("P2");
    const int32_t na = InsereLinhaEncomenda(staging, a);
    const int32_t nb = InsereLinhaEncomenda(staging, b);
    InsereLinhaEncomenda(staging, Linha("10", "P1", "16/03/2005"));

    Converte();

    EXPECT_EQ(janela.LinhasRelatorio(),
              (QStringList{QStringLiteral("Fornecedor Inexistente NAOHA"), QStringLiteral("Fornecedor Inexistente NAOHA")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc"), QStringLiteral("NumEnc='0000000009'")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"), QStringLiteral("NumEnc='0000000009'")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), na), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), nb), QStringLiteral("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"), QStringLiteral("NumEnc='0000000010'")), 1);

    // The supplier created meanwhile: a later run converts the order.
    Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo")}, {QStringLiteral("NAOHA")});
    Converte();
    EXPECT_EQ(Linhas(QStringLiteral("0000000009")).size(), 2);
    EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), na), QStringLiteral("S"));
}

// No open line: the bar alone; nothing written, nothing reported.
TEST_F(EncomendasFornecedores, SemLinhasAbertas)
{
    for (bool comLinhaSatisfeita : {false, true}) {
        SCOPED_TRACE(comLinhaSatisfeita);
        if (comLinhaSatisfeita)
            InsereLinhaEncomenda(staging, Linha("1", "P1", "15/03/2005", "5", "5"));
        // Values the run must overwrite: after it the maximum is 1 and the bar is at 0, even with
        // the delete option and a satisfied line present.
        janela.maximo = 0;
        janela.valor = 7;

        Converte("EncomendasFor", 1);

        EXPECT_EQ(janela.maximo, 1);
        EXPECT_EQ(janela.valor, 0);
        EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc")), 0);
        EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc")), 0);
        EXPECT_EQ(janela.relatorio, QString());
    }
}

// The delete option removes the orders and lines this section wrote and sets
// their rows back, so each order is written once again, numbered from 000001;
// an order the target holds from elsewhere stays as it was.
TEST_F(EncomendasFornecedores, EliminarRefazApenasAsEncomendasDaSeccao)
{
    // An order written outside this section. The delete must leave it and its line alone.
    Insere(destino, QStringLiteral("ForMovEnc"), {QStringLiteral("NumEnc"), QStringLiteral("CodFornece")},
           {QStringLiteral("0000000999"), QStringLiteral("F1")});
    Insere(destino, QStringLiteral("ForLinEnc"),
           {QStringLiteral("NumEnc"), QStringLiteral("NumOrdem"), QStringLiteral("CodProduto")},
           {QStringLiteral("0000000999"), QStringLiteral("000001"), QStringLiteral("P2")});
    const int32_t a = InsereLinhaEncomenda(staging, Linha("123", "P1", "15/03/2005"));
    const int32_t b = InsereLinhaEncomenda(staging, Linha("123", "P2", "16/03/2005", "3"));
    LinhaEncomenda semProduto = Linha("124", "NAOHA", "17/03/2005");
    const int32_t c = InsereLinhaEncomenda(staging, semProduto);

    const struct {
        int16_t eliminar;
        int estados; // the delete's, then one per line converted
    } execucoes[] = {{0, 3}, {0, 0}, {1, 4}, {1, 4}};
    for (const auto &[eliminar, estados] : execucoes) {
        SCOPED_TRACE(eliminar);
        janela.estados.clear();

        Converte("EncomendasFor", eliminar);

        EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc"), QStringLiteral("NumEnc='0000000123'")), 1);
        EXPECT_EQ(Linhas(QStringLiteral("0000000123")),
                  (QStringList{QStringLiteral("000001 P1 10 2005-03-15 001"),
                               QStringLiteral("000002 P2 3 2005-03-16 001")}));
        // A product the target lacks: under the substitute.
        EXPECT_EQ(Linhas(QStringLiteral("0000000124")),
                  QStringList{QStringLiteral("000001 S/Codigo 10 2005-03-17 001")});
        EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"),
                        QStringLiteral("NumEnc='0000000999' and NumOrdem='000001' and CodProduto='P2'")),
                  1);
        // Three headers (123, 124 and 999) and four lines, so nothing is duplicated after any run.
        EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc")), 3);
        EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc")), 4);
        for (int32_t n : {a, b, c})
            EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), n), QStringLiteral("S"));
        if (eliminar == 1) {
            ASSERT_FALSE(Estados().isEmpty());
            EXPECT_EQ(Estados().first(),
                      QStringLiteral("\r\nEliminando Registos na Tabela de Encomendas a Fornecedores ..."));
        }
        EXPECT_EQ(Estados().size(), estados);
    }
}

// An order date that is no date ends the command naming the row; the lines
// posted before it stay posted and marked.
TEST_F(EncomendasFornecedores, DataInvalidaTerminaNomeandoALinha)
{
    const int32_t boa = InsereLinhaEncomenda(staging, Linha("1", "P1", "15/03/2005"));
    // 31 February does not exist. The row dated 2005 sorts before it and is posted before the
    // error.
    const int32_t ma = InsereLinhaEncomenda(staging, Linha("2", "P1", "31/02/2006"));

    // The error text names the bad date, the table and the row's NumRegisto.
    EXPECT_EQ(ErroDe([&] { Converte(); }),
              QStringLiteral("Data inválida \"31/02/2006\" na tabela ZdPr16, NumRegisto %1").arg(ma));
    EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), boa), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZdPr16"), ma), QStringLiteral("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc")), 1);
}

} // namespace

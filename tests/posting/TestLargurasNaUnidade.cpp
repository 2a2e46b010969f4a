// A code width raised by a longer code inside a unit of conversion holds only
// if the unit is confirmed: a unit rolled back wrote no code of that length.
#include "common/Definicoes.h"
#include "common/Texto.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "support/ServidorTeste.h"

namespace {

class LargurasNaUnidade : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
    }
    void TearDown() override
    {
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        ServidorTeste::TearDown();
    }

    static void Preenche(const char *codigo, int16_t &largura)
    {
        QString zero = QStringLiteral("0");
        PreencheTexto(QString::fromLatin1(codigo), largura, zero, true);
    }
};

TEST_F(LargurasNaUnidade, VoltamQuandoAUnidadeNaoEConfirmada)
{
    struct Caso {
        const char *nome;
        bool confirmaInterior, confirmaExterior;
        int16_t cliente, fornecedor, produto; // after
    };
    const Caso casos[] = {
        {"confirmada", true, true, 12, 4, 17},
        {"anulada", true, false, 10, 3, 15},
        {"interior anulada, exterior confirmada", false, true, 12, 4, 17},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TamCodCliente = 10;
        TamCodFornece = 3;
        TamCodProduto = 15;
        {
            UnidadeConversao exterior(destino, &staging);
            Preenche("123456789012", TamCodCliente);
            {
                // A unit inside another is the other's.
                UnidadeConversao interior(destino, &staging);
                Preenche("12345678901234567", TamCodProduto);
                Preenche("F001", TamCodFornece);
                if (c.confirmaInterior)
                    interior.Confirma();
            }
            if (c.confirmaExterior)
                exterior.Confirma();
        }
        EXPECT_EQ(TamCodCliente, c.cliente);
        EXPECT_EQ(TamCodFornece, c.fornecedor);
        EXPECT_EQ(TamCodProduto, c.produto);
    }
}

} // namespace

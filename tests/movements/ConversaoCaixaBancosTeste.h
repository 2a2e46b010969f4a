#pragma once

#include "ConversaoMovimentosTeste.h"
#include "support/ApoioLancamentos.h"
#include "support/StagingCaixaBancos.h"

// A company ready for the bank and cash movements: their staging files
// (empty) and the substitute product the movement conversion asks for.
class ConversaoCaixaBancosTeste : public MovimentosTeste {
protected:
    void SetUp() override
    {
        MovimentosTeste::SetUp();
        CriaStaging();
        CriaZdBc03(staging);
        CriaZdBc04(staging);
        CriaZdCx03(staging);
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
    }
};

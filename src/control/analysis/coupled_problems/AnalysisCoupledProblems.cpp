#include "control/analysis/coupled_problems/AnalysisCoupledProblems.h"

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"
#include "control/analysis/dynamic/AnalysisDynamicGenAlpha_Nln.h"
#include "control/analysis/formfinding/AnalysisFormfinding.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/dof/Dof.h"
#include "interface/Interface.h"
#include "output/LogSinks.h"

#include <utility>

namespace {

const char* const kConstructorHeading = "Error in CoupledProblems::CoupledProblems:";

void log_Receive() {
    rInfo("AnalysisCoupledProblems: recieve external loads.");
    rInfo(" ");
}

void log_Send() {
    rInfo("AnalysisCoupledProblems: send displacements.");
    rInfo(" ");
}

}  // namespace

AnalysisCoupledProblems::AnalysisCoupledProblems(int id, OutputBasis* output, AnalysisBasis* analysis,
                                                 Interface* coupling_interface, std::string coupling_method)
    : AnalysisBasis(id, output), method(std::move(coupling_method)), interface(coupling_interface) {
    if (method == "BLACKBOX") {
        blackbox = true;
        dynamic = dynamic_cast<AnalysisDynamicBasis*>(analysis);
        static_linear = dynamic_cast<AnalysisStaGeoLin*>(analysis);
        static_nonlinear = dynamic_cast<AnalysisStaGeoNonLin*>(analysis);
        if (!dynamic && !static_linear && !static_nonlinear)
            OLVEX_FAIL_LINES(kConstructorHeading, "Basic analysis is not of dynamic or static linear type!");
        // Only path control FSI gives the nonlinear analysis a load vector
        // that takes the partner's forces.
        if (static_nonlinear && static_nonlinear->get_Control_Type() != "FSI")
            OLVEX_FAIL_LINES(kConstructorHeading,
                             "Nonlinear static analysis needs PATHCONTROL = FSI to take the coupling forces!");
    } else if (method == "SUBSPACE_LP" || method == "SUBSPACE_FD") {
        subspace = true;
        subspace_LP = method == "SUBSPACE_LP";
        subspace_FD = method == "SUBSPACE_FD";
        dynamic = dynamic_cast<AnalysisDynamicBasis*>(analysis);
        gen_alpha = dynamic_cast<AnalysisDynamicGenAlpha_Nln*>(analysis);
        if (!dynamic || !gen_alpha)
            OLVEX_FAIL_LINES(kConstructorHeading,
                             "Subspace coupling only valid in combination with dynamic nonlinear GenAlpha method!");
    } else if (method == "FORMFINDING") {
        form_finding = true;
        formfinding = dynamic_cast<AnalysisFormfinding*>(analysis);
        if (!formfinding) OLVEX_FAIL_LINES(kConstructorHeading, "Basic analysis is not of formfinding type!");
    } else {
        OLVEX_FAIL_LINES(kConstructorHeading,
                         "Unknown coupling method specified - valid are BLACKBOX, SUBSPACE_LP and SUBSPACE_FD!");
    }
}

void AnalysisCoupledProblems::solve_Yourself() {
    rInfo("AnalysisCoupledProblems: starting coupled analysis.");
    rInfo(" ");
    rInfo("AnalysisCoupledProblems: initialize Communication.");
    rInfo(" ");
    interface->initialize_Communication();
    rInfo("AnalysisCoupledProblems: send Interface Geometry.");
    rInfo(" ");
    interface->send_Interface_Geometry();

    if (blackbox && static_linear) {
        prepareStaticAnalysis();
        doStaticCoupling();
    } else if (blackbox && static_nonlinear) {
        prepareNonlinearStaticAnalysis();
        doNonlinearStaticCoupling();
    } else if (blackbox && dynamic) {
        prepareDynamicAnalysis();
        doDynamicCoupling();
    } else if (subspace) {
        if (!dynamic)
            OLVEX_FAIL_LINES("Error in AnalysisCoupledProblems::solve_Yourself:",
                             "Subspace coupling only in dynamics!");
        prepareDynamicAnalysis();
        doDynamicSubspaceCoupling();
    } else if (form_finding) {
        prepareFormfindingAnalysis();
        doFormfindingCoupling();
    }
    interface->finalize_Communication();
}

// ---------------------------------------------------------------- preparations

void AnalysisCoupledProblems::prepareStaticAnalysis() {
    t = 0.0;
    dt = 1.0;
    if (static_linear->get_Comp_Cases().size() != 1)
        OLVEX_FAIL_LINES("Error in CoupledProblems::prepareStaticAnalysis:",
                         "Number of specified loadcases not equal to 1!");
    static_linear->write_Initial_Configuration();
    static_linear->define_EquationSystem();
    static_linear->compute_Stiffness();
}

void AnalysisCoupledProblems::prepareNonlinearStaticAnalysis() {
    t = 0.0;
    dt = 1.0;
    static_nonlinear->write_Initial_Configuration();
    static_nonlinear->prepare_Analysis();
    static_nonlinear->write_Analysis_Header();
}

void AnalysisCoupledProblems::prepareDynamicAnalysis() {
    t = dynamic->get_Start_Time();
    dt = dynamic->get_Time_Step();
    dynamic->write_Initial_Configuration();
    dynamic->define_EquationSystem();
    dynamic->compute_GlobalMatrices();
    dynamic->set_Initial_Conditions();
    dynamic->check_initalLoad();
}

void AnalysisCoupledProblems::prepareFormfindingAnalysis() {
    t = 0.0;
    dt = 1.0;
    formfinding->define_EquationSystem();
    formfinding->write_Configuration();
    formfinding->write_Formfinding_Header();
}

// ---------------------------------------------------------------- loops

void AnalysisCoupledProblems::log_Step_Head() const {
    rInfo("Step: %d, Time: %f", step, t);
    rInfo("---------");
}

void AnalysisCoupledProblems::doStaticCoupling() {
    while (!finished) {
        t += dt;
        ++step;
        log_Step_Head();
        step_converged = false;
        while (!step_converged) {
            static_linear->compute_Load_Vectors();
            log_Receive();
            interface->receive_Forces(static_linear->get_RHS().front());
            static_linear->solve();
            log_Send();
            interface->send_Results(DISP);
            determineConvergence();
        }
        static_linear->write_Load_Case_Results();
    }
}

void AnalysisCoupledProblems::doNonlinearStaticCoupling() {
    while (!finished) {
        t += dt;
        ++step;
        log_Step_Head();
        step_converged = false;
        while (!step_converged) {
            static_nonlinear->reset_EquationSystem();
            log_Receive();
            interface->receive_Forces(static_nonlinear->get_FSI_Load());
            static_nonlinear->perform_Time_Step_Loop();
            log_Send();
            interface->send_Results(DISP);
            determineConvergence();
        }
        static_nonlinear->write_Analysis_Summary();
    }
}

void AnalysisCoupledProblems::begin_Dynamic_Step() {
    ++step;
    dynamic->set_Step(step);
    t += dt;
    dynamic->set_Time(t);
}

void AnalysisCoupledProblems::receive_Dynamic_Loads() {
    dynamic->set_External_Loads(0.0);
    interface->receive_Forces(dynamic->give_External_Load_Vector());
    dynamic->add_External_Loads();
}

void AnalysisCoupledProblems::doDynamicCoupling() {
    while (!finished) {
        begin_Dynamic_Step();
        log_Step_Head();
        dynamic->assemble_Load_Vector();
        dynamic->compute_Effective_RHS();
        step_converged = false;
        iteration = 0;
        while (!step_converged) {
            ++iteration;
            log_Receive();
            receive_Dynamic_Loads();
            if (iteration == 1)
                dynamic->solve();
            else
                dynamic->solveAdditionalNewtonSteps();
            log_Send();
            interface->send_Results(DISP);
            determineConvergence();
            dynamic->subtract_External_Loads();
        }
        // The last received forces stay in the step's loads.
        dynamic->add_External_Loads();
        dynamic->update_Kinematics();
        dynamic->write_Time_Step_Results();
    }
    dynamic->write_Results_And_Restart();
}

void AnalysisCoupledProblems::doDynamicSubspaceCoupling() {
    while (!finished) {
        begin_Dynamic_Step();
        iteration = 0;
        log_Step_Head();
        step_converged = false;
        iteration = 1;

        dynamic->assemble_Load_Vector();
        receive_Dynamic_Loads();
        dynamic->solve();
        interface->send_Results(DISP);
        determineConvergence();

        while (!step_converged) {
            krylov_complete = false;
            while (!krylov_complete) {
                rInfo("%s", "");
                rInfo("Olvex - Evaluating Krylov subspace");
                rInfo("%s", "");
                gen_alpha->set_Krylov_Load_Vector(0.0);
                interface->receive_Forces(gen_alpha->give_Krylov_Load_Vector());
                if (subspace_LP)
                    gen_alpha->evaluateKrylovSpace_LP();
                else if (subspace_FD)
                    gen_alpha->evaluateKrylovSpace_FD();
                interface->send_Results(DISP);
                determineKrylovConvergence();
            }
            ++iteration;
            dynamic->subtract_External_Loads();
            receive_Dynamic_Loads();
            dynamic->solveAdditionalNewtonSteps();
            interface->send_Results(DISP);
            determineConvergence();
        }
        dynamic->update_Kinematics();
        dynamic->write_Time_Step_Results();
    }
}

void AnalysisCoupledProblems::doFormfindingCoupling() {
    // One pass: the form finding runs with its own loads only.
    log_Receive();
    formfinding->solve4FormfindingSteps();
    log_Send();
    interface->send_Results(DISP);
}

// ---------------------------------------------------------------- tags

int AnalysisCoupledProblems::determineConvergence() {
    rInfo("AnalysisCoupledProblems: recieve convergence Tag.");
    rInfo(" ");
    const int tag = interface->receive_Convergence_Tag();
    switch (tag) {
        case 1:
            step_converged = true;
            finished = false;
            break;
        case 2:
            step_converged = false;
            finished = false;
            break;
        case 3:
        case 4:
            step_converged = true;
            finished = true;
            break;
        case 5:
            break;
        default:
            OLVEX_FAIL_LINES("Error in AnalysisCoupledProblems::determineConvergence:",
                             "AnalysisCoupledProblems::determineConvergence Recieved non-valid convergence tag!");
    }
    return tag - 1;
}

int AnalysisCoupledProblems::determineKrylovConvergence() {
    rInfo("AnalysisCoupledProblems: recieve convergence Tag.");
    rInfo(" ");
    const int tag = interface->receive_Convergence_Tag();
    if (tag == 2) {
        step_converged = true;
    } else if (tag == 5) {
        krylov_complete = true;
    } else {
        OLVEX_FAIL_LINES("Error in AnalysisCoupledProblems::determineKrylovConvergence:",
                         "AnalysisCoupledProblems::determineKrylovConvergence Recieved non-valid convergence tag in "
                         "Krylov-Iteration!");
    }
    return 0;
}

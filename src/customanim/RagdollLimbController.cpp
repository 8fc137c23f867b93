/*
 * Poses a two-segment limb from its drag handles. While a handle is dragged, Update has
 * OptimizeJointAngles express the handle positions and segment lengths in the frame of the upper
 * joint's parent, and Minimise searches for the two segment angles with NLopt, starting from the
 * present pose. The result goes back through the joint constraints, which apply the limits. NLopt
 * is loaded on first use, and without it the limb keeps its pose while the rest of the controller
 * goes on working.
 */
#include "customanim/RagdollLimbController.h"

#include <cmath>

#include <nlopt.h>

#include "customanim/DragFollower.h"
#include "customanim/JointConstraints.h"
#include "engine/LoadedLibrary.h"
#include "engine/Log.h"

namespace game {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// NLopt, opened when a limb is first fitted (with the program, the start would map and bind it for nothing).
struct NloptLibrary {
    // The pointer types are taken from the declarations in nlopt.h, so calls through them are
    // checked like direct ones.
    decltype(&::nlopt_create) create = nullptr;
    decltype(&::nlopt_destroy) destroy = nullptr;
    decltype(&::nlopt_set_min_objective) set_min_objective = nullptr;
    decltype(&::nlopt_set_xtol_abs1) set_xtol_abs1 = nullptr;
    decltype(&::nlopt_set_ftol_abs) set_ftol_abs = nullptr;
    decltype(&::nlopt_set_maxeval) set_maxeval = nullptr;
    decltype(&::nlopt_set_initial_step) set_initial_step = nullptr;
    decltype(&::nlopt_optimize) optimize = nullptr;

    // Loaded once and kept for the run; null (logged once as an error) when the library or a function is missing.
    static const NloptLibrary* Get() {
        // The static also remembers a null result, so a failed load is not tried again on later
        // drags.
        static const NloptLibrary* lib = Load();
        return lib;
    }

private:
    static const NloptLibrary* Load() {
        engine::LoadedLibrary nlopt("libnlopt.so.0", "ragdoll: libnlopt", true);
        // Static because Get hands out its address for the rest of the run.
        static NloptLibrary lib;
        nlopt.Find(lib.create, "nlopt_create");
        nlopt.Find(lib.destroy, "nlopt_destroy");
        nlopt.Find(lib.set_min_objective, "nlopt_set_min_objective");
        nlopt.Find(lib.set_xtol_abs1, "nlopt_set_xtol_abs1");
        nlopt.Find(lib.set_ftol_abs, "nlopt_set_ftol_abs");
        nlopt.Find(lib.set_maxeval, "nlopt_set_maxeval");
        nlopt.Find(lib.set_initial_step, "nlopt_set_initial_step");
        nlopt.Find(lib.optimize, "nlopt_optimize");
        return nlopt.Complete() ? &lib : nullptr;
    }
};

// Adapts Objective to NLopt's callback form. The gradient argument can be ignored because
// Nelder-Mead does not use derivatives.
double NloptObjective(unsigned, const double* x, double*, void* data) {
    return RagdollLimbController::Objective(*static_cast<const RagdollLimbController::Params*>(data), x[0], x[1]);
}
}  // namespace

void RagdollLimbController::Start() {
    m_upperDragger = MakeHandle(upperDragPrototype);
    m_lowerDragger = MakeHandle(lowerDragPrototype);
    // The upper handle is hidden but still needed: its position is the elbow or knee target of the
    // solve.
    if (m_upperDragger) m_upperDragger->gameObject().SetActive(false);
    if (upperConstraints) RememberVisuals(&upperConstraints->gameObject(), {upperDragPrototype, lowerDragPrototype});
}

double RagdollLimbController::Objective(const Params& p, double a, double b) {
    // Angle 0 points straight down and positive angles swing towards +x. With both lengths 1, a =
    // 0 and b = 90, the elbow is at (0, -1) and the hand at (1, -1). Angle b is measured in the
    // parent's frame, not from the upper segment.
    const double ex = p.l1 * std::sin(a * kDeg), ey = -p.l1 * std::cos(a * kDeg);
    const double wx = ex + p.l2 * std::sin(b * kDeg), wy = ey - p.l2 * std::cos(b * kDeg);
    const double d1 = (ex - p.px) * (ex - p.px) + (ey - p.py) * (ey - p.py);
    const double d2 = (wx - p.qx) * (wx - p.qx) + (wy - p.qy) * (wy - p.qy);
    return d1 + d2;
}

bool RagdollLimbController::Minimise(const Params& p, double& a, double& b) {
    const NloptLibrary* nlopt = NloptLibrary::Get();
    if (!nlopt) return false;
    nlopt_opt opt = nlopt->create(NLOPT_LN_NELDERMEAD, 2);
    if (!opt) return false;
    // NLopt takes a non-const data pointer, so it gets a local copy, which outlives the optimize
    // call.
    Params params = p;
    nlopt->set_min_objective(opt, NloptObjective, &params);
    nlopt->set_xtol_abs1(opt, 1e-8);
    nlopt->set_ftol_abs(opt, 1e-8);
    // Bounds the work done in one call, as this runs in each Update of a drag. Reaching the limit
    // is a positive result code in NLopt, so it passes the failure test below.
    nlopt->set_maxeval(opt, 1000);
    const double step[2] = {10, 10};
    nlopt->set_initial_step(opt, step);
    double x[2] = {a, b};
    double best = 0;
    const nlopt_result r = nlopt->optimize(opt, x, &best);
    nlopt->destroy(opt);
    // Running out of evaluations still leaves the best point found; anything else that failed changes nothing.
    if ((r < 0 && r != NLOPT_ROUNDOFF_LIMITED) || !std::isfinite(x[0]) || !std::isfinite(x[1])) return false;
    // The caller's angles are written on success alone; until then they still hold the starting
    // pose.
    a = x[0];
    b = x[1];
    return true;
}

void RagdollLimbController::OptimizeJointAngles() {
    if (!upperConstraints || !lowerConstraints || !m_upperDragger || !m_lowerDragger) return;
    const engine::GameObject& joint = upperConstraints->gameObject();
    const engine::Vec2 origin = InParentFrame(joint, joint);
    // Both markers can be dereferenced here: MakeHandle returns no handle for a null marker, and
    // the handles were checked above.
    const engine::Vec2 elbowRest = InParentFrame(joint, *upperDragPrototype);
    const engine::Vec2 handRest = InParentFrame(joint, *lowerDragPrototype);
    const engine::Vec2 p = InParentFrame(joint, m_upperDragger->gameObject()) - origin;
    const engine::Vec2 q = InParentFrame(joint, m_lowerDragger->gameObject()) - origin;
    Params params;
    params.l1 = (elbowRest - origin).Length();
    params.l2 = (handRest - elbowRest).Length();
    params.px = p.x;
    params.py = p.y;
    params.qx = q.x;
    params.qy = q.y;
    double a = JointConstraints::WrapAngle(upperConstraints->eulerZ());
    // The lower joint's angle is relative to the upper segment, while the objective wants it in
    // the parent's frame. An upper angle of 30 with a lower one of -20 starts at b = 10; a
    // solution of a = 40, b = 15 is stored as 40 and -25.
    double b = a + JointConstraints::WrapAngle(lowerConstraints->eulerZ());
    if (!Minimise(params, a, b)) {
        engine::LogWarning("puppet: the limb's pose could not be solved; it stays as it is");
        return;
    }
    // The solver knows nothing of the joint limits; they are applied here, to each joint
    // separately. The continuous setter keeps a joint near +-180 from flipping to the other side.
    upperConstraints->SetContinousEulerZ(static_cast<float>(a));
    lowerConstraints->SetContinousEulerZ(static_cast<float>(b - a));
}

void RagdollLimbController::Update() {
    // Must come before the solve: it puts the undragged elbow or knee handle back on its marker,
    // so the target is the present place of that joint.
    FollowRest(m_upperDragger, upperDragPrototype);
    FollowRest(m_lowerDragger, lowerDragPrototype);
    const bool dragged = (m_upperDragger && m_upperDragger->dragged()) || (m_lowerDragger && m_lowerDragger->dragged());
    if (dragged) OptimizeJointAngles();
    SetPressed((m_upperDragger && m_upperDragger->pressed()) || (m_lowerDragger && m_lowerDragger->pressed()));
}

float RagdollLimbController::upperAngleDegree() const { return upperConstraints ? upperConstraints->eulerZ() : 0; }
void RagdollLimbController::SetUpperAngleDegree(float d) {
    if (upperConstraints) upperConstraints->SetEulerZ(d);
}
float RagdollLimbController::lowerAngleDegree() const { return lowerConstraints ? lowerConstraints->eulerZ() : 0; }
void RagdollLimbController::SetLowerAngleDegree(float d) {
    if (lowerConstraints) lowerConstraints->SetEulerZ(d);
}

void RagdollLimbController::EnableInteraction(bool on) {
    if (m_lowerDragger) m_lowerDragger->SetInteractable(on);
}

void RagdollLimbController::Straighten() {
    // Both zeros pass through the constraints, so a joint whose range excludes 0 stops at its
    // nearest limit.
    SetUpperAngleDegree(0);
    SetLowerAngleDegree(0);
}

}  // namespace game

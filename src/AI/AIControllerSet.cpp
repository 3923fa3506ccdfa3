/*
 * Implements one AI agent built from a pedestrian controller and a traffic-car controller, plus
 * police and chase controllers made on demand. Byte flags choose which person and which car
 * controller are active, and GetPersonController and GetActiveCarController return only the active
 * one. Getting into a car has two halves, applied in order by SetVehicle: the person half sets the
 * actor's car and a driving state, and the driver half links car and controller both ways. Update
 * runs the person controller, then the actor, then the car controller, and then asks for
 * recycling. Draw adds up the time the agent spends out of view, which ShouldRecycle reads.
 */
#include "AI/AIControllerSet.h"

#include <cmath>
#include <string>

#include "AI/AIPool.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Core/Clock.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Level/Terrain.h"

namespace {

// Matrix rows read through GetMatrixRow: row 3 is the translation (the same values as _41.._43 in
// GetCarStart), and row 2 is used as the heading.
enum { ROW_FORWARD = 2, ROW_POSITION = 3 };

const float PEDESTRIAN_AHEAD = 1.0f;
const float CAR_AHEAD = 5.0f;
// Of the view range squared: a driver is drawn less far than a walker.
const float DRAW_SHARE_IN_CAR = 0.5f;
// With the default range of 875, a walker is drawn within sqrt(875² × 0.75), about 758 m, and a
// driver within sqrt(875² × 0.5), about 619 m.
const float DRAW_SHARE_ON_FOOT = 0.75f;
const char* const SIT_ANIMATION = "Sit";

D3DXVECTOR3 Translation(const D3DXMATRIX& matrix)
{
    return GetMatrixRow(matrix, ROW_POSITION);
}

// `distance` along the player's heading from the player; the origin
// without a player.
D3DXVECTOR3 AheadOfPlayer(float distance)
{
    if (g_PlayerActor == nullptr)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXMATRIX& placement = g_PlayerActor->m_Model.m_matObject;
    // The heading row is normalised so that any scale in the player's matrix does not stretch the
    // distance.
    return Translation(placement) + SafeNormalize(GetMatrixRow(placement, ROW_FORWARD)) * distance;
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// How far below its origin the car's root box reaches (negative), 0 without one.
float BoxMin(const CCar& car)
{
    const CCollisionBox* root = car.m_CollisionObject.m_pRoot.get();
    return root != nullptr ? root->m_vMin.y : 0.0f;
}

// The car no longer names `driver` as its driver, and the driver holds no car.
void LetGoOfCar(CAICarController* driver)
{
    if (driver == nullptr || driver->GetCar() == nullptr)
        return;
    // The car is cleared only while it still names this driver, so a car already handed to another
    // controller keeps that controller.
    if (driver->GetCar()->GetController() == driver)
        driver->GetCar()->SetController(nullptr);
    driver->SetCar(nullptr);
}

} // namespace

CAIControllerSet::CAIControllerSet()
{
    Reset();
}

CAIControllerSet::~CAIControllerSet()
{
    // Reset runs while the controllers still exist, so any car is released through the normal path
    // before the flags are zeroed and the controllers freed.
    Reset();
    m_u8PedActive = 0;
    m_u8PoliceActive = 0;
    m_u8CarActive = 0;
    m_u8ChaseActive = 0;
    LetGoOfCar(m_pCarController.get());
    m_pPedController.reset();
    m_pCarController.reset();
}

template <class Controller>
std::unique_ptr<Controller> CAIControllerSet::MakeController()
{
    auto controller = std::make_unique<Controller>();
    // The controller is started before it is told its agent.
    controller->Start();
    controller->SetAgent(this);
    return controller;
}

// --- Queries

CCar* CAIControllerSet::GetCar() const
{
    const CAICarController* driver = GetActiveCarController();
    return driver != nullptr ? driver->GetCar() : nullptr;
}

CGameActor* CAIControllerSet::GetActor() const
{
    return m_pPedController != nullptr ? m_pPedController->GetActor() : nullptr;
}

CAIPersonController* CAIControllerSet::GetPersonController() const
{
    // The pedestrian controller wins if both flags are set; the Use* methods clear the other flag,
    // so that should not happen.
    if (m_u8PedActive && m_pPedController != nullptr)
        return m_pPedController.get();
    if (m_u8PoliceActive && m_pPoliceController != nullptr)
        return m_pPoliceController.get();
    return nullptr;
}

CAICarController* CAIControllerSet::GetActiveCarController() const
{
    if (m_u8CarActive && m_pCarController != nullptr)
        return m_pCarController.get();
    if (m_u8ChaseActive && m_pChaseController != nullptr)
        return m_pChaseController.get();
    return nullptr;
}

// --- Cars

void CAIControllerSet::PersonLeaveCar()
{
    CAIPersonController* person = GetPersonController();
    if (person == nullptr)
        return;
    if (CGameActor* actor = GetActor()) {
        actor->m_pCar = nullptr;
        // Clearing the parent matrix stops the actor from following the car's seat.
        actor->m_Model.m_pParentMatrix = nullptr;
    }
    // Pops the state that PersonEnterCar pushed, so the person goes back to what it was doing
    // before driving.
    person->ReturnFromState();
    person->ProcessStateChange();
}

void CAIControllerSet::PersonEnterCar(CCar* car)
{
    CAIPersonController* person = GetPersonController();
    if (person == nullptr)
        return;
    if (CGameActor* actor = GetActor())
        actor->m_pCar = car;
    person->PushState();
    person->SetState(person->GetDrivingState());
    person->ProcessStateChange();
}

void CAIControllerSet::DriverTakeCar(CCar* car)
{
    CAICarController* driver = GetActiveCarController();
    if (driver == nullptr)
        return;
    driver->SetCar(car);
    // Car and controller name each other, which lets LetGoOfCar and the pool find the agent from
    // the car.
    if (car != nullptr)
        car->SetController(driver);
}

void CAIControllerSet::DriverReleaseCar()
{
    CAICarController* driver = GetActiveCarController();
    if (driver == nullptr)
        return;
    LetGoOfCar(driver);
    // A released driver goes back to state 0.
    driver->SetState(0);
    driver->ProcessStateChange();
}

void CAIControllerSet::SetVehicle(CCar* car)
{
    // IsInCar comes from the active car controller's car, so an agent whose car controller is
    // inactive counts as on foot here.
    if (IsInCar()) {
        PersonLeaveCar();
        DriverReleaseCar();
        return;
    }
    if (car == nullptr)
        return;
    PersonEnterCar(car);
    DriverTakeCar(car);
}

void CAIControllerSet::GetOutOfCar()
{
    if (CAIPersonController* person = GetPersonController())
        person->SetState(CAIPersonController::STATE_GETTING_OUT);
}

// --- Switching

void CAIControllerSet::UsePedController()
{
    if (m_u8PedActive)
        return;
    CGameActor* actor = GetActor();
    if (actor != nullptr) {
        actor->m_pController = m_pPedController.get();
        // A non-null actor means m_pPedController exists, because GetActor reads the actor from
        // it.
        m_pPedController->SetState(IsInCar() ? CNormalPedController::STATE_DRIVING : CNormalPedController::STATE_IDLE);
    }
    m_u8PoliceActive = 0;
    m_u8PedActive = 1;
}

void CAIControllerSet::UsePoliceController()
{
    if (IsPoliceActive())
        return;
    if (m_pPoliceController == nullptr)
        m_pPoliceController = MakeController<CNormalPoliceController>();
    CGameActor* actor = GetActor();
    // The pedestrian controller received the actor by move; the police controller is given the
    // same actor, even when it is null.
    m_pPoliceController->SetActor(actor);
    if (actor != nullptr) {
        actor->m_pController = m_pPoliceController.get();
        m_pPoliceController->SetState(IsInCar() ? CNormalPoliceController::STATE_PATROLLING
                                                : CNormalPoliceController::STATE_IDLE);
    }
    m_u8PedActive = 0;
    m_u8PoliceActive = 1;
}

void CAIControllerSet::HandOverCar(CAICarController& active, CAICarController& next)
{
    CCar* car = active.GetCar();
    // The next controller gets the car before the release. DriverReleaseCar acts on
    // GetActiveCarController, which is still `active` because the flags are flipped only after
    // this call.
    next.SetCar(car);
    if (car == nullptr)
        return;
    DriverReleaseCar();
    car->SetController(&next);
}

void CAIControllerSet::UseNormalCarController()
{
    if (m_u8CarActive)
        return;
    if (m_pCarController != nullptr) {
        // A car is handed over only from an active chase controller.
        if (m_u8ChaseActive && m_pChaseController != nullptr)
            HandOverCar(*m_pChaseController, *m_pCarController);
        m_pCarController->SetState(CNormalCarController::STATE_IDLE);
    }
    m_u8ChaseActive = 0;
    m_u8CarActive = 1;
}

void CAIControllerSet::UseChaseController()
{
    if (m_u8ChaseActive && m_pChaseController != nullptr)
        return;
    if (m_pChaseController == nullptr)
        m_pChaseController = MakeController<CChaseCarController>();
    if (m_u8CarActive && m_pCarController != nullptr)
        HandOverCar(*m_pCarController, *m_pChaseController);
    // Unlike UseNormalCarController, the chase controller is set to idle even when there was no
    // car controller to take over from.
    m_pChaseController->SetState(CChaseCarController::STATE_IDLE);
    m_u8CarActive = 0;
    m_u8ChaseActive = 1;
}

// --- Creation

bool CAIControllerSet::CreatePedestrian(const char* actorName, const D3DXVECTOR3* position)
{
    // Reset destroys any earlier actor and releases its car, so calling this again replaces the
    // agent.
    Reset();
    const D3DXVECTOR3 place = position != nullptr ? *position : GetDefaultPlace(false);
    CGameActor* prototype = nullptr;
    g_AssetManager.GetAssetByUpperName(UpperCase(actorName), prototype, true);
    if (m_pPedController == nullptr)
        m_pPedController = MakeController<CNormalPedController>();
    // The actor is a copy of the looked-up prototype.
    auto actor = std::make_unique<CGameActor>(*prototype);
    actor->m_Model.SetPosition(&place);
    actor->m_Model.UpdateWorldMatrix();
    actor->m_pController = m_pPedController.get();
    actor->UpdateCollision();
    actor->CreatePhysics();
    // The body is made at the origin: without this the first pose step
    // would carry the actor there.
    actor->SyncPhysicsPose();
    m_pPedController->SetActor(std::move(actor));
    m_u8PoliceActive = 0;
    m_u8PedActive = 1;
    // Both the pedestrian and traffic controllers exist after creation, which Reset needs before
    // it will touch either of them.
    if (m_pCarController == nullptr)
        m_pCarController = MakeController<CNormalCarController>();
    return true;
}

bool CAIControllerSet::CreateDriver(const char* actorName, CCar* car)
{
    if (car == nullptr)
        return false;
    // The actor is created at the car's position; below it is parented to the seat instead.
    const D3DXVECTOR3 place = Translation(car->m_Body.GetWorldMatrix());
    if (!CreatePedestrian(actorName, &place))
        return false;
    // On a first creation Reset could not switch the traffic controller on, because it was only
    // just made. Without these flags SetVehicle would find no driver and leave the car unbound.
    m_u8ChaseActive = 0;
    m_u8CarActive = 1;
    SetVehicle(car);
    CGameActor& actor = *GetActor();
    // An identity object matrix puts the actor exactly on the seat matrix.
    D3DXMatrixIdentity(&actor.m_Model.m_matObject);
    actor.m_Model.m_pParentMatrix = car->GetDriverSeat();
    actor.m_Model.UpdateWorldMatrix();
    actor.m_Model.SetAnimation(SIT_ANIMATION);
    // A seated actor has no physics body of its own.
    actor.DisablePhysics();
    return true;
}

bool CAIControllerSet::CreateCar(const char* driverName, const char* carName, const D3DXVECTOR3* position,
                                 CAIPool* pool)
{
    CCar* prototype = nullptr;
    g_AssetManager.GetAssetByUpperName(UpperCase(carName), prototype, false);
    if (prototype == nullptr)
        return false;
    const D3DXVECTOR3 place = position != nullptr ? *position : GetDefaultPlace(true);
    auto made = std::make_unique<CCar>(*prototype);
    // The prototype's rotation is kept and only the position is replaced.
    const D3DXVECTOR3 start = Translation(GetCarStart(*made, place));
    made->m_Body.SetPosition(&start);
    made->m_Body.UpdateWorldMatrix();
    CCar* car = made.get();
    if (pool != nullptr)
        pool->AddPooledCar(std::move(made));
    else
        made.release(); // the caller takes it through GetCar
    // The car is reset only after it has been placed and handed to its owner.
    car->Reset();
    return CreateDriver(driverName, car);
}

D3DXVECTOR3 CAIControllerSet::GetDefaultPlace(bool bCar)
{
    if (!bCar)
        return AheadOfPlayer(PEDESTRIAN_AHEAD);
    D3DXVECTOR3 place = AheadOfPlayer(CAR_AHEAD);
    if (g_pLevel != nullptr && g_pLevel->GetTerrain() != nullptr) {
        D3DXVECTOR3 ground = place;
        // Only the height is taken from the terrain; x and z stay at the point ahead of the
        // player.
        g_pLevel->GetTerrain()->GetHeight(place, ground, nullptr);
        place.y = ground.y;
    }
    return place;
}

D3DXMATRIX CAIControllerSet::GetCarStart(const CCar& prototype, const D3DXVECTOR3& place)
{
    D3DXMATRIX start = prototype.m_Body.GetWorldMatrix();
    start._41 = place.x;
    // Subtracting the negative box bottom lifts the car. Example: a ground height of 10 and a box
    // minimum of -0.8 give y = 10.8, so the box's underside rests on the ground.
    start._42 = place.y - BoxMin(prototype);
    start._43 = place.z;
    return start;
}

// --- Per frame

void CAIControllerSet::Update()
{
    TraceStep("CAIControllerSet::Update");
    if (CAIPersonController* person = GetPersonController())
        person->Update();
    if (CGameActor* actor = GetActor()) {
        actor->Update();
        actor->UpdateAnimation();
    }
    if (CAICarController* driver = GetActiveCarController())
        driver->Update();
    // Once requested, recycling stays requested until Reset or the caller clears the byte.
    if (!m_u8RecyclingEnabled || !ShouldRecycle())
        return;
    m_u8RecycleRequested = 1;
    CCar* car = GetCar();
    // Only a car marked recyclable is flagged for removal with its driver.
    if (car != nullptr && car->m_bRecyclable)
        car->m_bRemoved = true;
}

bool CAIControllerSet::ShouldRecycle() const
{
    if (g_pActiveCamera == nullptr)
        return false;
    const CCar* car = GetCar();
    const CGameActor* actor = GetActor();
    if (car == nullptr && actor == nullptr)
        return false;
    // A driver is measured at the car, since the seated actor follows it.
    const D3DXVECTOR3 place =
        car != nullptr ? Translation(car->m_Body.GetWorldMatrix()) : Translation(actor->m_Model.m_matWorld);
    const float distance = std::sqrt(DistanceSq(place, g_pActiveCamera->GetPosition()));
    // The timer is fed only by main-pass Draw calls. Example: on foot at 800 m, 800² = 640000 is
    // above the draw limit of 574218.75, so the agent is hidden and its timer grows. But 800 is
    // less than 875, so it is still not recycled.
    return distance > m_fViewRange && m_fOutOfViewTimer > OUT_OF_VIEW_SECONDS;
}

void CAIControllerSet::Draw(bool mainPass)
{
    TraceStep("CAIControllerSet::Draw");
    CGameActor* actor = GetActor();
    if (actor == nullptr)
        return;
    // Without a camera the actor is always drawn and the timer is left unchanged.
    if (g_pActiveCamera == nullptr) {
        actor->Draw();
        return;
    }
    const float distanceSq = DistanceSq(g_pActiveCamera->GetPosition(), Translation(actor->m_Model.m_matWorld));
    const float limit = m_fViewRange * m_fViewRange * (IsInCar() ? DRAW_SHARE_IN_CAR : DRAW_SHARE_ON_FOOT);
    if (distanceSq <= limit) {
        // Only the main pass resets or advances the timer, so other passes do not count a frame
        // twice.
        if (mainPass)
            m_fOutOfViewTimer = 0.0f;
        actor->Draw();
        return;
    }
    if (mainPass)
        m_fOutOfViewTimer += g_FrameTimer.GetFrameTime();
}

// --- Life cycle

void CAIControllerSet::Reset()
{
    D3DXMatrixIdentity(&m_matWorld);
    m_fOutOfViewTimer = 0.0f;
    m_fViewRange = DEFAULT_VIEW_RANGE;
    m_u8RecyclingEnabled = 0;
    // A reset agent counts as taken until whoever owns it clears this byte.
    m_u8InUse = 1;
    m_u8RecycleRequested = 0;
    // At construction neither controller exists yet, so only the fields are set.
    if (m_pPedController != nullptr && m_pCarController != nullptr) {
        if (IsInCar()) {
            PersonLeaveCar();
            DriverReleaseCar();
        }
        // The agent is switched back to the pedestrian and traffic controllers after any car has
        // been released, so the chase hand-over finds no car.
        UsePedController();
        UseNormalCarController();
        m_pPedController->SetState(CNormalPedController::STATE_IDLE);
        m_pCarController->SetState(CNormalCarController::STATE_IDLE);
        // The actor is destroyed last, after both controllers have been set to idle.
        m_pPedController->DestroyActor();
    }
    DeleteOnDemandControllers();
}

void CAIControllerSet::DeleteOnDemandControllers()
{
    m_pPoliceController.reset();
    m_u8PoliceActive = 0;
    // The chase controller's car is let go first, so that the car never names a freed controller.
    LetGoOfCar(m_pChaseController.get());
    m_pChaseController.reset();
    m_u8ChaseActive = 0;
}
